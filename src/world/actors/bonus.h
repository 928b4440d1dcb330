// The bonus base: drifts in the sky, bursts when shot, falls, and is collected by the hero.
#pragma once

#include "world/actors/cos_sin.h"

#include <cstdint>

class World;

// What a saved game keeps of a bonus, all of which a game read back takes again
// (world/save_fields.h).
struct BonusState {
    uint8_t Active = 0, Flying = 0, Falling = 0, Collectable = 0, Taken = 0;
    int32_t FlashFrame = 0; // the burst's picture, 1..16
    uint32_t FlashTick = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    long double Phase = 0;
};

class TBonus : public BonusState {
  public:
    explicit TBonus(World& program);
    virtual ~TBonus() = default;
    TBonus(const TBonus&) = delete;
    TBonus& operator=(const TBonus&) = delete;

    virtual void Build() = 0;
    virtual void Spawn() = 0;

    const uint32_t Serial; // see World::NewSerial
    Sine Wave;             // of Phase

  protected:
    World& P;
};
