// A key pressed as a player presses it: down for one frame and up again for the next, with
// modifier keys held around it. The fixtures pass their own frame step (some run the
// form's timers after the engine's frame, some do not).
#pragma once

#include "engine/context.h"
#include "engine/engine.h"

#include <initializer_list>
#include <string>
#include <string_view>

template <class FrameStep>
void PressKey(engine::Engine& e, FrameStep frame, int key, std::initializer_list<int> held = {}) {
    for (int m : held) e.keyDown(m);
    e.keyDown(key);
    frame();
    e.keyUp(key);
    for (int m : held) e.keyUp(m);
    frame();
}

// The key a US keyboard types a character with (0 for none: text of an input method).
inline int ScanCodeOf(char c) {
    constexpr std::string_view rows[] = {"1234567890-=", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr int first[] = {2, 16, 30, 44};
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    if (lower == ' ') return 57;
    for (int r = 0; r < 4; ++r)
        if (auto at = rows[r].find(lower); at != std::string_view::npos) return first[r] + int(at);
    return 0;
}

// Text typed as a window system types it: each character's key goes down (with Shift for a
// capital) and the system types the character for it, then the key goes up; `perFrame`
// characters go in between two frames, as typing faster than the frame rate does.
template <class FrameStep>
void TypeText(engine::Engine& e, FrameStep frame, std::string_view text, int perFrame = 1) {
    int inFrame = 0;
    for (char c : text) {
        const int key = ScanCodeOf(c);
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital) e.keyDown(42);
        if (key) e.keyDown(key);
        e.textInput(std::string(1, c));
        if (key) e.keyUp(key);
        if (capital) e.keyUp(42);
        if (++inFrame == perFrame) {
            frame();
            inFrame = 0;
        }
    }
    if (inFrame) frame();
    frame();
}
