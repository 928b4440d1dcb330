// How the terrorists look and sound: each kind's walking and dying pictures for both
// facings, the pictures of its gun's missiles, its "100" pop-up, and its death sound.
#pragma once

#include "engine/engine.h"
#include "world/events.h"

#include <array>
#include <cstdint>
#include <vector>

class Stage;
class TEnemy;

struct PopupLook {
    uint32_t Serial = 0;
    Handle Sprite = 0;
    Handle Shown = 0; // the picture set on it: rising, or shot down
    Handle BonusHitSound = 0, TakeSound = 0;
};

struct EnemyLook {
    uint32_t Serial = 0;
    Handle Sprite = 0;
    std::array<Handle, 11> TexLeft{}, TexRight{}; // 1..10, entry 0 unused
    Handle Shown = 0;                             // the picture swapped in
    std::vector<Handle> Missiles;                 // a sprite for each of its missiles
    PopupLook Popup;
    Handle DieSound = 0;
};

// The look of a terrorist the world made.
EnemyLook MakeEnemyLook(Stage& p, const TEnemy& enemy);
void DropEnemyLook(EnemyLook& look);
// Every terrorist, its missiles and its pop-up where they are, with the pictures of their
// states.
void PlaceEnemies(Stage& p);
void ShowEnemies(Stage& p);
void HideEnemies(Stage& p);
void SetEnemyPriorities(Stage& p, int priority);
// A terrorist was hit, died, vanished or fired; a pop-up was let go, rose out of reach, was
// shot down or taken; false for any other event.
bool ShowEnemyEvent(Stage& p, const WorldEvent& e);
