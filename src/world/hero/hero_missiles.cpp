#include "world/hero/hero_missiles.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/hit_rect.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/hit_effects.h"
#include "world/image_cache.h"
#include "world/world.h"

#include <cmath>

namespace {

struct HeroMissileRow {
    int meshId;
    Handle THero::*texture; // null: the first weapon-E picture
    TVector2 scale;
};

// Indexed by HeroMissileKind. S starts with A's picture; firing gives it its own.
const HeroMissileRow Rows[] = {
    {1000020, &THero::MissileTexA, {0.55f, 0.55f}},  {1000021, &THero::MissileTexB, {0.55f, 0.55f}},
    {1000021, &THero::MissileTexC, {1.875f, 0.45f}}, {1000021, nullptr, {2.05f, 0.575f}},
    {1000025, &THero::MissileTexA, {3.4f, 3.25f}},
};

} // namespace

ShotMet StrikeFirst(World& P, const THitRect& box, bool props) {
    TGame& G = P.Game;
    for (auto& e : G.Enemies) {
        if (e->Dying) continue;
        if (RectsIntersect(box, BoxOf(*e))) {
            e->Hit(10);
            return ShotMet::Terrorist;
        }
    }
    if (props && FirstSolidProp(G, box)) return ShotMet::Prop;
    for (auto& e : G.Enemies) {
        TScore* s = e->Popup.get();
        if (!s || !s->Active || s->Falling) continue;
        if (RectsIntersect(box, BoxOf(*s))) {
            s->Spawn();
            return ShotMet::Popup;
        }
    }
    for (auto& b : G.Bonuses) {
        if (!b->Active || b->Falling) continue;
        if (RectsIntersect(box, BoxOf(*b))) {
            b->Spawn();
            return ShotMet::Bonus;
        }
    }
    return ShotMet::Nothing;
}

void THeroMissile::Build() {
    const HeroMissileRow& row = Rows[static_cast<int>(Kind)];
    THero& hero = *P.Game.Hero;
    MissileSprite = MeshSprite(P, row.meshId);
    if (Kind == HeroMissileKind::E) EFrame = 1;
    iSpriteTextureSet(MissileSprite, row.texture ? hero.*row.texture : hero.MissileTexE[1]);
    MissileX = MissileY = 0;
    iSpriteLocationSet(MissileSprite, TVector2{0, 0});
    MissileHalfHeight = MissileHalfWidth = 0.44L;
    iSpriteScaleSet(MissileSprite, row.scale);
    MissileAge = 0;
    MissileFree = 0;
    BuiltFacing = hero.FacingRight;
}

void THeroMissile::Update() {
    TGame& G = P.Game;
    if (Kind == HeroMissileKind::E) {
        EFrame = EFrame == 1 ? 2 : 1;
        iSpriteTextureSet(MissileSprite, G.Hero->MissileTexE[EFrame]);
    }
    MissileX += std::cos(MissileAngle) * 0.5L;
    MissileY += std::sin(MissileAngle) * 0.5L;
    iSpriteLocationSet(MissileSprite,
                       TVector2{static_cast<float>(MissileX), static_cast<float>(MissileY)});
    if (++MissileAge > 80) MissileFree = 1;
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
    Particle = iParticleCreate("data/particle_clot.dds", 1000);
    iParticleRenderModeSet(Particle, 1);
    Gravity = TVector3{0, 3, 8};
    iParticleGravitySet(Particle, Gravity);
    iParticleAirResistanceSet(Particle, 0);
    iParticleColorSet(Particle, TVector3{1, 0.5f, 0}, TVector3{1, 0, 0});
    iParticleLifeTimeSet(Particle, 0.3f);
    Emitter = iParticleEmitterCreate(Particle);
    iParticleEmitterLocationSet(Emitter, TVector3{0, -3, 0});
    iParticleEmitterDirectionSet(Emitter, TVector3{-1, -1, -1}, TVector3{1, 1, 1});
    iParticleEmitterSpeedSet(Emitter, 1.0f, 1.1f);
    iParticleEmitterScaleSet(Emitter, TVector2{0.8f, 0.8f}, TVector2{2.5f, 2.5f});
    iParticleRenderModeSet(Particle, 1);
    iParticleShow(Particle);
    iParticleEnvMapCasterAdd(Particle);
    FlameAngle = 0;
    FlameHalfHeight = FlameHalfWidth = 0.44L;
}
