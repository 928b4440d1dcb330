// The program's icon for desktops and menus: not loaded by the game, installed beside it.
#pragma once

#include "formats.h"

#include <utility>
#include <vector>

namespace assetgen {

// The sizes desktops look for, each drawn at its own size rather than scaled from one.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// PNG bytes of the icon at `size` x `size` pixels.
Bytes drawAppIcon(int size);

} // namespace assetgen
