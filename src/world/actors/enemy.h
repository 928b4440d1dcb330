// The terrorist base. Each kind overrides Build, Update and Hit; the base owns what every
// kind makes (textures, the ten missiles, the pop-up, the death sound) and releases it.
#pragma once

#include "world/actors/score.h"
#include "engine/engine.h"
#include "world/hero/missile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class World;

class TEnemy {
  public:
    explicit TEnemy(World& program) : P(program) {}
    // Releases the textures, each missile's sprite and the missile, the pop-up and the death
    // sound. The terrorist's own Sprite is left to whoever clears the level.
    virtual ~TEnemy();
    TEnemy(const TEnemy&) = delete;
    TEnemy& operator=(const TEnemy&) = delete;

    virtual void Build() = 0;
    virtual void Update(int32_t a, int32_t b) = 0;
    virtual void Hit(int32_t damage) = 0;
    // Dead and gone from the screen (a kind whose last death picture vanishes).
    virtual bool Vanished() const { return false; }
    // Straight to the end of the death, as a restored game brings a dead one back.
    virtual void ShowDead() {}

    Handle Sprite = 0;
    uint8_t FacingRight = 0;
    uint32_t AnimTick = 0;
    int32_t Frame = 0;
    std::array<Handle, 11> TexLeft{}, TexRight{}; // 1..10, entry 0 unused
    long double X = 0, Y = 0, HalfHeight = 0, HalfWidth = 0;
    int32_t Energy = 0;
    uint8_t Dying = 0;
    uint8_t Walking = 0;
    uint32_t ShotTick = 0;
    std::vector<std::unique_ptr<TMissile>> Missiles;
    std::unique_ptr<TScore> Popup;
    Handle DieSound = 0;

  protected:
    World& P;
};
