// The main menu's lit pictures and how far each is lit. The frame dispatch fades them
// towards the selected item; the main menu makes the sprites and moves the selection.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>

struct MainMenuHighlights {
    // The highlighted item in screen order: 1 Start, 2 Help, 3 Options, 4 High scores,
    // 5 Web, 6 Exit.
    uint8_t Selected = 1;
    // Sprites and levels are kept in the order the pictures are made: Start, Options,
    // High scores, Help, Web, Exit.
    std::array<Handle, 6> ActiveSprites{};
    std::array<double, 6> Highlight{};
};

// Index into ActiveSprites / Highlight of screen item 1..6.
constexpr int HighlightSlot(int item) {
    constexpr int slots[7] = {-1, 0, 3, 1, 2, 4, 5};
    return item >= 1 && item <= 6 ? slots[item] : -1;
}
