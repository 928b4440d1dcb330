// The score pop-up base: released by a dying terrorist, shot down, collected by the hero.
#pragma once

#include "engine/engine.h"

#include <cstdint>

class World;

class TScore {
  public:
    explicit TScore(World& program) : P(program) {}
    // Releases the two sounds; a kind that makes a sprite releases it in its own destructor.
    virtual ~TScore();
    TScore(const TScore&) = delete;
    TScore& operator=(const TScore&) = delete;

    virtual void Build() = 0;
    // The two numbers carry nothing; the owner passes on what it was given.
    virtual void Update(int32_t a, int32_t b) = 0;
    virtual void Spawn() = 0;

    Handle Sprite = 0;
    Handle FlyTexture = 0, DownTexture = 0; // shared, owned by the game
    uint8_t Active = 0, Rising = 0, Falling = 0, Collectable = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    long double Alpha = 0;
    Handle BonusHitSound = 0, TakeSound = 0;

  protected:
    World& P;
};
