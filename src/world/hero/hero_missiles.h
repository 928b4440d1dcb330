// The hero's missiles. Every kind is built the same way and flies the same straight course;
// the weapons give S its size, and E turns between its two pictures as it flies.
#pragma once

#include "world/actors/hit_rect.h"
#include "world/hero/missile.h"

enum class HeroMissileKind { A, B, C, E, S };

class THeroMissile : public TMissile {
  public:
    THeroMissile(World& program, HeroMissileKind kind) : TMissile(program), Kind(kind) {}
    void Build() override;
    // One frame of flight: move, age, then the first terrorist, prop, pop-up or bonus met.
    void Update() override;

    const HeroMissileKind Kind;
    uint8_t EFrame = 0; // weapon E: which of its two pictures shows
};

// What a hero's shot meets first, in this order: a living terrorist (hit for 10), a solid
// prop (only when `props` is set), a pop-up or a bonus still in the air (both spawn).
enum class ShotMet { Nothing, Terrorist, Prop, Popup, Bonus };
ShotMet StrikeFirst(World& P, const THitRect& box, bool props);
