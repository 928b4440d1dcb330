// The hero's keys as held in the current frame, read through the player's bindings
// (core/controls.h; the defaults are the arrows, Z, Ctrl and keypad 0).
#pragma once

#include "core/controls.h"

struct HeldKeys {
    bool up, down, left, right, hold, fire, pad0;
};

inline HeldKeys ReadHeldKeys(const TControls& c) {
    return HeldKeys{ActionHeld(c, caUp),    ActionHeld(c, caDown), ActionHeld(c, caLeft),
                    ActionHeld(c, caRight), ActionHeld(c, caHold), ActionHeld(c, caFire),
                    ActionHeld(c, caCharge)};
}
