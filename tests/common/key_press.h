// A key pressed as a player presses it: down for one frame and up again for the next, with
// modifier keys held around it. The fixtures pass their own frame step (some run the
// form's timers after the engine's frame, some do not).
#pragma once

#include "engine/engine.h"

#include <initializer_list>

template <class FrameStep>
void PressKey(engine::Engine& e, FrameStep frame, int key, std::initializer_list<int> held = {}) {
    for (int m : held) e.keyDown(m);
    e.keyDown(key);
    frame();
    e.keyUp(key);
    for (int m : held) e.keyUp(m);
    frame();
}
