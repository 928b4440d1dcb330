// The look the view keeps for a thing of the world, found by the thing's serial number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

template <class Look> const Look& LookOf(const std::vector<Look>& looks, uint32_t serial) {
    for (const Look& look : looks)
        if (look.Serial == serial) return look;
    ADD_FAILURE() << "no look for the thing numbered " << serial;
    static const Look none{};
    return none;
}

#include "view/world_view.h"
#include "world/actors/bonus.h"

// The look of a bonus.
inline const BonusLook& LookOf(WorldView& view, const TBonus& b) {
    return LookOf(view.Bonuses, b.Serial);
}
