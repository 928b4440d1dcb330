// The score pop-up base: released by a dying terrorist, shot down, collected by the hero.
#pragma once

#include <cstdint>

class World;

class TScore {
  public:
    explicit TScore(World& program);
    virtual ~TScore() = default;
    TScore(const TScore&) = delete;
    TScore& operator=(const TScore&) = delete;

    virtual void Build() = 0;
    // The two numbers carry nothing; the owner passes on what it was given.
    virtual void Update(int32_t a, int32_t b) = 0;
    virtual void Spawn() = 0;

    const uint32_t Serial; // see World::NewSerial
    uint8_t Active = 0, Rising = 0, Falling = 0, Collectable = 0;
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    long double Alpha = 0; // how much of it shows while it rises, 1 .. 0

  protected:
    World& P;
};
