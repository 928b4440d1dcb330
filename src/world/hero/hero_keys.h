// The hero's keys as held in the current frame, read through the player's bindings
// (core/controls.h; the defaults are the arrows, Z, Ctrl, keypad 0 and Space).
#pragma once

#include "core/controls.h"

struct HeldKeys {
    bool up, down, left, right, hold, fire, pad0;
    bool jump; // went down this frame: a jump starts on the press, not while it is held
};

inline HeldKeys ReadHeldKeys(const TControls& c) {
    return HeldKeys{ActionHeld(c, caUp),     ActionHeld(c, caDown),   ActionHeld(c, caLeft),
                    ActionHeld(c, caRight),  ActionHeld(c, caHold),   ActionHeld(c, caFire),
                    ActionHeld(c, caCharge), ActionClicked(c, caJump)};
}
