/*
 * Flies a terrorist's missile: each Update moves it along its angle, ages it, then tests the hero,
 * the solid props and the height band. Whatever ends the flight sets MissileFree, and the owner
 * then stops updating the missile and may launch it again.
 */
#include "world/actors/terr_missile.h"

#include "world/actors/hit_rect.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/hero/hero_damage.h"
#include "world/hit_effects.h"
#include "world/world.h"

#include <cmath>

namespace {
constexpr long double Speed = 0.5L;
constexpr int32_t Range = 80; // frames of flight before the missile is spent
} // namespace

void TTerrMissile::Build() {
    MissileX = MissileY = 0;
    MissileHalfHeight = MissileHalfWidth = 0.48L;
    MissileAge = 0;
    // This counts as in flight, so the owner sets MissileFree to 1 after Build.
    MissileFree = 0;
}

void TTerrMissile::Update() {
    TGame& G = P.Game;
    const CosSin::Pair& turn = turn_.Of(MissileAngle);
    MissileX += turn.cos * Speed;
    MissileY += turn.sin * Speed;
    // The last frame of range still counts: the checks below run in it.
    if (++MissileAge > Range) MissileFree = 1;

    const THitRect box = MakeHitRect(MissileX, MissileY, MissileHalfWidth, MissileHalfHeight);
    const THero& H = *G.Hero;
    // The hero is tested first: a missile that meets both hero and prop does damage and shows no
    // impact.
    if (RectsIntersect(box, BoxOf(H))) {
        MissileFree = 1;
        DamageHero(P, 1);
    } else if (FirstSolidProp(G, box)) {
        MissileFree = 1;
        ShowShotImpact(P, MissileX, MissileY, 1);
    }
    if (MissileY < -10 || MissileY > 14) MissileFree = 1;
}

std::unique_ptr<TMissile> MakeTerrMissile(World& P, int kind) {
    switch (kind) {
    case 1:
        return std::make_unique<TTerr1Missile>(P);
    case 2:
        return std::make_unique<TTerr2Missile>(P);
    case 3:
        return std::make_unique<TTerr3Missile>(P);
    case 4:
        return std::make_unique<TTerr4Missile>(P);
    case 5:
        return std::make_unique<TTerr5Missile>(P);
    case 6:
        return std::make_unique<TTerr6Missile>(P);
    case 7:
        return std::make_unique<TTerr7Missile>(P);
    default:
        return nullptr;
    }
}
