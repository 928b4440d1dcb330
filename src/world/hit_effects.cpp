#include "world/hit_effects.h"

#include "world/actors/enemy.h"
#include "world/hero/hero.h"
#include "world/world.h"

#include <algorithm>

namespace {

// Flashes and shakes, in milliseconds of the engine's clock and world units.
constexpr int kHeroFlashMs = 240, kTerroristFlashMs = 150;
constexpr float kHeroShake = 0.25f, kBonusShake = 0.3f, kBallShakePerSize = 0.12f;
constexpr int kHeroShakeMs = 220, kBurstShakeMs = 320;
constexpr int kBigBall = 3; // a ball of this size or more bursts like an explosion

void Shake(World& P, float units, int ms) {
    if (P.Controls.ScreenShake == 1) iViewShake(units, ms);
}

} // namespace

void MakeHitSparks(World& P) {
    HitSparks& s = P.Game.Sparks;
    s.System = iParticleCreate("data/spark.dds", 200);
    iParticleGravitySet(s.System, TVector3{0, -8, 0});
    iParticleAirResistanceSet(s.System, 0);
    iParticleColorSet(s.System, TVector3{1, 0.9f, 0.35f}, TVector3{1, 0.3f, 0.05f});
    iParticleLifeTimeSet(s.System, 0.3f);
    s.Emitter = iParticleEmitterCreate(s.System);
    iParticleEmitterDirectionSet(s.Emitter, TVector3{-1, -0.4f, -0.1f}, TVector3{1, 1, 0.1f});
    iParticleEmitterSpeedSet(s.Emitter, 2.5f, 5);
    iParticleEmitterScaleSet(s.Emitter, TVector2{0.16f, 0.16f}, TVector2{0.05f, 0.05f});
    iParticleShow(s.System);
}

void ShowHitSparks(World& P) {
    iParticleShow(P.Game.Sparks.System);
}

void HideHitSparks(World& P) {
    iParticleHide(P.Game.Sparks.System);
}

void ShowHeroHit(World& P) {
    const THero& H = *P.Game.Hero;
    for (Handle s : {H.BSprite, H.WSprite, H.SSprite, H.BShSprite, H.ShSprite, H.LieSprite,
                     H.SitSprite, H.DieSprite, H.ArmorSprite})
        iSpriteFlash(s, 1, 0.2f, 0.15f, kHeroFlashMs);
    Shake(P, kHeroShake, kHeroShakeMs);
}

void ShowTerroristHit(World&, const TEnemy& terrorist) {
    iSpriteFlash(terrorist.Sprite, 1, 0.6f, 0.35f, kTerroristFlashMs);
}

void ShowShotImpact(World& P, long double x, long double y, int size) {
    size = std::clamp(size, 1, 5);
    const HitSparks& s = P.Game.Sparks;
    // The particles' space: the view's units by 5.5 / 16 from the camera (see the fires).
    const TVector3 camera = P.Assets.CameraPos;
    iParticleEmitterLocationSet(s.Emitter,
                                TVector3{static_cast<float>(x * 5.5L / 16) + camera.x,
                                         static_cast<float>(y * 5.5L / 16) + camera.y, 0});
    iParticleEmitterBurst(s.Emitter, 6 + 8 * size, 1 + 0.25f * static_cast<float>(size - 1));
    if (size >= kBigBall) Shake(P, kBallShakePerSize * static_cast<float>(size), kBurstShakeMs);
}

void ShowBonusBurst(World& P) {
    Shake(P, kBonusShake, kBurstShakeMs);
}
