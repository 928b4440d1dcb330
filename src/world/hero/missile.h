// The missile base shared by the hero's weapons and the terrorists' guns. Missiles live in
// pools built once and recycled through MissileFree; nothing allocates during play.
#pragma once

#include "world/actors/cos_sin.h"

#include <cstdint>
#include <memory>
#include <vector>

class World;

// A missile's flight: what a saved game keeps of it (world/save_fields.h), in the order the
// records hold it.
struct MissileState {
    long double MissileX = 0, MissileY = 0;
    int32_t MissileAge = 0;
    long double MissileAngle = 0; // radians: 0 right, pi/2 up
    uint8_t MissileFree = 0;
};

class TMissile : public MissileState {
  public:
    explicit TMissile(World& program) : P(program) {}
    virtual ~TMissile() = default;
    TMissile(const TMissile&) = delete;
    TMissile& operator=(const TMissile&) = delete;

    virtual void Build() = 0;
    virtual void Update() = 0;

    // Off from (x, y) at the angle: no longer free, its flight new.
    void Launch(long double angle, long double x, long double y);

    long double MissileHalfHeight = 0, MissileHalfWidth = 0;
    uint8_t BuiltFacing = 0; // the hero's facing when Build ran

  protected:
    World& P;
    CosSin turn_; // of MissileAngle
};

// Firing takes the free missile with the highest index; null when the pool is all in flight.
TMissile* HighestFree(const std::vector<std::unique_ptr<TMissile>>& pool);
