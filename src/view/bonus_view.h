// How the bonuses look and sound: each kind's picture in the sky and after it was shot (the
// game's pop-up pictures), a burst of sixteen pictures of its own where it was hit, and its
// two sounds (hit, taken).
#pragma once

#include "engine/engine.h"
#include "world/events.h"

#include <array>
#include <cstdint>
#include <vector>

class Stage;
class TBonus;

struct BonusLook {
    uint32_t Serial = 0;
    Handle Sprite = 0, FlashSprite = 0;
    std::array<Handle, 17> FlashTextures{}; // 1..16, entry 0 unused
    int32_t FlashShown = 0;                 // the burst's picture swapped in
    Handle Shown = 0;                       // the picture set on the bonus: in the sky or shot
    Handle BonusHitSound = 0, TakeSound = 0;
};

// The look of a bonus the world made, and its end. One read back from a saved game
// (`restored`) shows at once as it was.
BonusLook MakeBonusLook(Stage& p, const TBonus& bonus, bool restored);
void DropBonusLook(BonusLook& look);
// Every bonus where it is, with the picture of its state and of its burst.
void PlaceBonuses(Stage& p);
void HideBonuses(Stage& p);
void SetBonusPriorities(Stage& p, int priority);
// A bonus came into play, was shot, burnt out or taken; false for any other event.
bool ShowBonusEvent(Stage& p, const WorldEvent& e);
