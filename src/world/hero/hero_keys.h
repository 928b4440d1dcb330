// The hero's keys as held in the current frame, read through the player's bindings
// (core/controls.h; the defaults are the arrows, Z, Ctrl and keypad 0).
#pragma once

#include "core/controls.h"

// The default keys as scan codes.
namespace herokeys {
constexpr int Up = 200, Down = 208, Left = 203, Right = 205;
constexpr int Hold = 44;                      // Z: stay in place while aiming
constexpr int LeftCtrl = 29, RightCtrl = 157; // fire
constexpr int Pad0 = 82;                      // charge and release the ball
} // namespace herokeys

struct HeldKeys {
    bool up, down, left, right, hold, fire, pad0;
};

inline HeldKeys ReadHeldKeys(const TControls& c) {
    return HeldKeys{ActionHeld(c, caUp),    ActionHeld(c, caDown), ActionHeld(c, caLeft),
                    ActionHeld(c, caRight), ActionHeld(c, caHold), ActionHeld(c, caFire),
                    ActionHeld(c, caCharge)};
}
