// The missile base shared by the hero's weapons and the terrorists' guns. Missiles live in
// pools built once and recycled through MissileFree; nothing allocates during play.
#pragma once

#include "engine/engine.h"

#include <cstdint>

class World;

class TMissile {
  public:
    explicit TMissile(World& program) : P(program) {}
    virtual ~TMissile() = default;
    TMissile(const TMissile&) = delete;
    TMissile& operator=(const TMissile&) = delete;

    virtual void Build() = 0;
    virtual void Update() = 0;

    Handle MissileSprite = 0;
    long double MissileX = 0, MissileY = 0;
    long double MissileHalfHeight = 0, MissileHalfWidth = 0;
    int32_t MissileAge = 0;
    long double MissileAngle = 0; // radians: 0 right, pi/2 up
    uint8_t MissileFree = 0;
    uint8_t BuiltFacing = 0; // the hero's facing when Build ran

  protected:
    World& P;
};
