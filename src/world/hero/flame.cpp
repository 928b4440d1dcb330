/*
 * Turns, places and strikes with each flame element once per step. The angle stays in the element
 * between frames, so elements with a smaller TurnRate lag behind the aim and the flame bends.
 */
#include "world/hero/flame.h"

#include "world/actors/effects.h"
#include "world/actors/hit_rect.h"
#include "world/hero/hero.h"
#include "world/hero/hero_missiles.h"
#include "world/world.h"

#include <cmath>
#include <numbers>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

} // namespace

long double FlameAimAngle(int32_t aim, bool facingRight) {
    static constexpr long double Right[6] = {0, 0, Pi / 4, Pi / 2, -Pi / 4, -Pi / 2};
    static constexpr long double Left[6] = {0, Pi, 3 * Pi / 4, Pi / 2, 5 * Pi / 4, 3 * Pi / 2};
    // Slot 0 is a filler; an aim outside 1..5 is read as 1, straight ahead.
    return (facingRight ? Right : Left)[aim >= 1 && aim <= 5 ? aim : 1];
}

void FlameStep(World& P, TFlameThrowlerMissile& f) {
    const THero& H = *P.Game.Hero;
    const long double target = FlameAimAngle(H.Aim, H.FacingRight);
    long double& a = f.FlameAngle;
    // An element still pointing to the other side after a turn jumps round at once.
    const bool wrongSide =
        H.FacingRight ? (Pi / 2 < a && a < 3 * Pi / 2) : (-Pi / 2 < a && a < Pi / 2);
    if (wrongSide) a = target;
    // Closer than one turn, the angle lands exactly on the target; stepping on would swing it to
    // and fro around it.
    if (std::fabs(a - target) < f.TurnRate)
        a = target;
    else
        a += a < target ? f.TurnRate : -f.TurnRate;

    const auto [ca, sa] = f.Turn.Of(a);
    if (P.Events.on) {
        // The index comes from the address, so f must be an element of the hero's own Flames.
        const int32_t element = static_cast<int32_t>(&f - H.Flames.data());
        P.Events.Add({Event::FlameBurnt, H.ScrollDistance, element, H.X, H.Y});
    }
    // With Reach 7 and angle 0 the point lies 9.5 ahead of the hero's centre and 0.35 above it.
    f.FlameX = ca * (f.Reach + 2.5L) + H.X;
    f.FlameY = sa * (f.Reach + 1.8L) + H.Y + 0.35L;
    StrikeFirst(P, MakeHitRect(f.FlameX, f.FlameY, f.FlameHalfWidth, f.FlameHalfHeight), false);
}

void FlameThrowerStep(World& P) {
    for (auto& f : P.Game.Hero->Flames) {
        LoopSound(P, WorldSound::Fire);
        FlameStep(P, f);
    }
}
