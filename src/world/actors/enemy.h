// The terrorist base. Each kind overrides Build, Update and Hit; the base owns what every
// kind has: its ten missiles and its pop-up.
#pragma once

#include "world/actors/score.h"
#include "world/hero/missile.h"

#include <cstdint>
#include <memory>
#include <vector>

class World;

// What a saved game keeps of a terrorist and a game read back takes again
// (world/save_fields.h): its place and box, its energy, its death and its walk.
struct EnemyKept {
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    int32_t Energy = 0;
    uint8_t Dying = 0;
    uint8_t Walking = 0;
};

// What the saved game writes of a terrorist for its readers, but a game read back takes
// from the terrorist made anew: the facing, the picture and the clocks.
struct EnemyShown {
    uint8_t FacingRight = 0;
    uint32_t AnimTick = 0;
    int32_t Frame = 0; // the picture it shows of its kind, 1..10
    uint32_t ShotTick = 0;
};

class TEnemy : public EnemyKept, public EnemyShown {
  public:
    explicit TEnemy(World& program);
    virtual ~TEnemy() = default;
    TEnemy(const TEnemy&) = delete;
    TEnemy& operator=(const TEnemy&) = delete;

    virtual void Build() = 0;
    virtual void Update(int32_t a, int32_t b) = 0;
    virtual void Hit(int32_t damage) = 0;
    // Dead and gone from the screen (a kind whose last death picture vanishes).
    virtual bool Vanished() const { return false; }
    // Straight to the end of the death, as a restored game brings a dead one back.
    virtual void ShowDead() {}

    const uint32_t Serial; // see World::NewSerial
    std::vector<std::unique_ptr<TMissile>> Missiles;
    std::unique_ptr<TScore> Popup;

  protected:
    World& P;
};
