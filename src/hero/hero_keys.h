// The keys the hero reads, as scan codes, and their state in the current frame.
#pragma once

#include "engine/engine.h"

namespace herokeys {
constexpr int Up = 200, Down = 208, Left = 203, Right = 205;
constexpr int Hold = 44;                      // Z: stay in place while aiming
constexpr int LeftCtrl = 29, RightCtrl = 157; // fire
constexpr int Pad0 = 82;                      // charge and release the ball
} // namespace herokeys

struct HeldKeys {
    bool up, down, left, right, hold, fire, pad0;
};

inline HeldKeys ReadHeldKeys() {
    using namespace herokeys;
    return HeldKeys{iKeyDown(Up) != 0,   iKeyDown(Down) != 0,
                    iKeyDown(Left) != 0, iKeyDown(Right) != 0,
                    iKeyDown(Hold) != 0, iKeyDown(LeftCtrl) != 0 || iKeyDown(RightCtrl) != 0,
                    iKeyDown(Pad0) != 0};
}
