/*
 * Moves the hero's missiles and settles what they strike. Update advances a missile 0.5 along its
 * angle, ages it, then hands its new hit box to StrikeFirst, which stops at the first target and
 * reports its kind so that Update can decide whether the missile is spent. A spent missile is only
 * marked by MissileFree, which lets its pool launch it again.
 */
#include "world/hero/hero_missiles.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/hit_rect.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/hit_effects.h"
#include "world/world.h"

#include <cmath>

ShotMet StrikeFirst(World& P, const THitRect& box, bool props) {
    TGame& G = P.Game;
    for (auto& e : G.Enemies) {
        if (e->Dying) continue;
        if (Meets(box, *e)) {
            e->Hit(10);
            return ShotMet::Terrorist;
        }
    }
    if (props && FirstSolidProp(G, box)) return ShotMet::Prop;
    for (auto& e : G.Enemies) {
        TScore* s = e->Popup.get();
        // A falling pop-up is passed over, so it neither stops the shot nor spawns.
        if (!s || !s->Active || s->Falling) continue;
        if (Meets(box, *s)) {
            s->Spawn();
            return ShotMet::Popup;
        }
    }
    for (auto& b : G.Bonuses) {
        if (!b->Active || b->Falling) continue;
        if (Meets(box, *b)) {
            b->Spawn();
            return ShotMet::Bonus;
        }
    }
    return ShotMet::Nothing;
}

void THeroMissile::Build() {
    const THero& hero = *P.Game.Hero;
    if (Kind == HeroMissileKind::E) EFrame = 1;
    MissileX = MissileY = 0;
    MissileHalfHeight = MissileHalfWidth = 0.44L;
    MissileAge = 0;
    MissileFree = 0;
    BuiltFacing = hero.FacingRight;
}

void THeroMissile::Update() {
    if (Kind == HeroMissileKind::E) EFrame = EFrame == 1 ? 2 : 1;
    const CosSin::Pair& turn = turn_.Of(MissileAngle);
    MissileX += turn.cos * 0.5L;
    MissileY += turn.sin * 0.5L;
    // The 81st step frees the missile, about 40 units from the muzzle; the strike test below still
    // runs in that frame.
    if (++MissileAge > 80) MissileFree = 1;
    // Whether props count goes by the angle: 0, pi and the downward aims include them, pi/4 (0.79)
    // and 3pi/4 (2.36) do not.
    const THitRect box = MakeHitRect(MissileX, MissileY, MissileHalfWidth, MissileHalfHeight);

    // Upward shots pass over the props; the ball goes on through a terrorist, hurting
    // again in every frame it overlaps.
    switch (StrikeFirst(P, box, MissileAngle < 0.1L || MissileAngle > 3)) {
    case ShotMet::Terrorist:
        if (Kind != HeroMissileKind::S) MissileFree = 1;
        break;
    case ShotMet::Prop:
        MissileFree = 1;
        // The ball's hit box grows by 0.44 a step of its charge.
        ShowShotImpact(
            P, MissileX, MissileY,
            Kind == HeroMissileKind::S ? static_cast<int>(MissileHalfWidth / 0.44L + 0.5L) : 1);
        break;
    default:
        break;
    }

    if (MissileY < -10 || MissileY > 14) MissileFree = 1;
}

void TFlameThrowlerMissile::Build() {
    FlameAngle = 0;
    FlameHalfHeight = FlameHalfWidth = 0.44L;
}
