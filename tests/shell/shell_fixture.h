// A program as the shell runs it: frames with the form's timers and window events between
// them, keys pressed for a frame, and the form run until it closes.
#pragma once

#include "app/form.h"
#include "app/launcher.h"
#include "app/run.h"
#include "app/window_commands.h"
#include "common/key_press.h"
#include "core/keys.h"
#include "savegame/save_fixture.h"
#include "shell/keyboard.h"

#include <initializer_list>
#include <string>

class ShellFixture : public SaveFixture {
  protected:
    void Press(int key, std::initializer_list<int> held = {}) {
        PressKey(
            E(), [this] { Frame(); }, key, held);
    }

    void RunUntilClosed(uint64_t frames = 200) {
        RunControl control;
        control.maxFrames = P->Frames + frames;
        control.steppedClock = &clock;
        RunForm(*P, control);
    }

    // The window system reports an event; the shell takes it before the next frame.
    void Report(engine::WindowEvent::Kind kind) { E().reportWindowEvent(kind); }

    bool Printed(const std::string& text) {
        for (const auto& p : E().prints())
            if (p.text == text) return true;
        return false;
    }

    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }
};
