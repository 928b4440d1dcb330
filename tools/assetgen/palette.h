// Colours shared by several picture families, so HUD, bonuses and help pages agree.
#pragma once

#include "canvas.h"

namespace assetgen {

// Weapons A..E.
inline Rgb weaponColour(int w) {
    const uint32_t c[5] = {0xf2b43a, 0xf07a2a, 0x38d0f0, 0xf04a2a, 0x8ae04a};
    return hex(c[(w - 1) % 5]);
}
inline char weaponLetter(int w) {
    return char('A' + (w - 1) % 5);
}

const Rgb kPanelDark = hex(0x1c2230);
const Rgb kPanelMid = hex(0x2c3850);
const Rgb kGold = hex(0xf0c850);
const Rgb kEnergy = hex(0x40d060);
const Rgb kArmor = hex(0x50a0ff);
const Rgb kMenuText = hex(0xe8eef8);
const Rgb kMenuLit = hex(0xffd060);

} // namespace assetgen
