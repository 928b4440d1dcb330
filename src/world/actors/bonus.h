// The bonus base: drifts in the sky, bursts when shot, falls, and is collected by the hero.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>

class World;

class TBonus {
  public:
    explicit TBonus(World& program) : P(program) {}
    // Releases everything the bonus made: its two sprites, its burst pictures and sounds.
    // The fly and down pictures belong to the game.
    virtual ~TBonus();
    TBonus(const TBonus&) = delete;
    TBonus& operator=(const TBonus&) = delete;

    virtual void Build() = 0;
    virtual void Spawn() = 0;

    Handle Sprite = 0;
    Handle FlashSprite = 0;
    Handle FlyTexture = 0, DownTexture = 0;
    std::array<Handle, 17> FlashTextures{}; // 1..16, entry 0 unused
    int32_t FlashFrame = 0;
    uint32_t FlashTick = 0;
    uint8_t Active = 0, Flying = 0, Falling = 0, Collectable = 0, Taken = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    long double Phase = 0;
    Handle BonusHitSound = 0, TakeSound = 0;

  protected:
    World& P;
};
