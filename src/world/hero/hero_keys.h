// The hero's keys as held in the frame being played: the play actions (RunAction bits) that
// whoever runs the rules read for it, through the player's bindings or from a recording.
#pragma once

#include "world/run_file.h"

#include <cstdint>

struct HeldKeys {
    bool up, down, left, right, hold, fire, pad0;
    bool jump; // went down this frame: a jump starts on the press, not while it is held
};

constexpr HeldKeys HeldKeysOf(uint8_t actions) {
    return HeldKeys{(actions & raUp) != 0,     (actions & raDown) != 0, (actions & raLeft) != 0,
                    (actions & raRight) != 0,  (actions & raHold) != 0, (actions & raFire) != 0,
                    (actions & raCharge) != 0, (actions & raJump) != 0};
}
