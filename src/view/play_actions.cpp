#include "view/play_actions.h"

#include "core/play_keys.h"
#include "world/run_file.h"

#include <utility>

uint8_t HeldActions(const TControls& c) {
    static constexpr std::pair<ControlAction, uint8_t> kBits[] = {
        {caLeft, raLeft}, {caRight, raRight}, {caUp, raUp},         {caDown, raDown},
        {caHold, raHold}, {caFire, raFire},   {caCharge, raCharge},
    };
    uint8_t held = 0;
    for (const auto& [action, bit] : kBits)
        if (ActionHeld(c, action)) held |= bit;
    // A jump starts on the press, not while the key is held.
    if (ActionClicked(c, caJump)) held |= raJump;
    return held;
}
