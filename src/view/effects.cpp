/*
 * Turns the rules' sound, hit and impact events into engine calls. ShowEffect is the way in: it
 * sorts an event by kind, hands it to the helpers above and answers false for kinds it leaves
 * alone. Every impact bursts from the one emitter that MakeHitSparks keeps in p.View.Sparks, so
 * that has to run before the first shot lands. Playing and shaking ask the player's settings at
 * the moment of the event, so a changed setting counts from the next one.
 */
#include "view/effects.h"

#include "view/stage.h"

#include <algorithm>

namespace {

// Flashes and shakes, in milliseconds of the engine's clock and world units.
constexpr float kHeroShake = 0.25f, kBonusShake = 0.3f, kBallShakePerSize = 0.12f;
constexpr int kHeroShakeMs = 220, kBurstShakeMs = 320;
constexpr int kBigBall = 3; // a ball of this size or more bursts like an explosion

void Shake(Stage& p, float units, int ms) {
    if (p.Controls.ScreenShake == 1) iViewShake(units, ms);
}

// The size is held to 1..5 before it drives the burst. Size 3 gives a count of 6 + 8 * 3 = 30, a
// factor of 1.5 and a shake of 0.36; size 0 counts as 1 and gives 14, 1 and no shake.
void ShowShotImpact(Stage& p, long double x, long double y, int size) {
    size = std::clamp(size, 1, 5);
    const HitSparks& s = p.View.Sparks;
    // The particles' space: the view's units by 5.5 / 16 from the camera (see the fires).
    const TVector3 camera = p.Assets.CameraPos;
    iParticleEmitterLocationSet(s.Emitter,
                                TVector3{static_cast<float>(x * 5.5L / 16) + camera.x,
                                         static_cast<float>(y * 5.5L / 16) + camera.y, 0});
    iParticleEmitterBurst(s.Emitter, 6 + 8 * size, 1 + 0.25f * static_cast<float>(size - 1));
    if (size >= kBigBall) Shake(p, kBallShakePerSize * static_cast<float>(size), kBurstShakeMs);
}

void Sound(Stage& p, WorldSound sound, int32_t done) {
    const Handle h = SoundOf(p, sound);
    switch (done) {
    case kSoundPlay:
        PlayEffect(p, h);
        break;
    case kSoundLoop:
        KeepEffectLooping(p, h);
        break;
    // Stopping does not ask the sound setting, so a loop begun before effects were switched off
    // can still be ended.
    case kSoundStop:
        iSoundStop(h, 0);
        break;
    }
}

} // namespace

void MakeHitSparks(Stage& p) {
    HitSparks& s = p.View.Sparks;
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

void ShowHitSparks(Stage& p) {
    iParticleShow(p.View.Sparks.System);
}

void HideHitSparks(Stage& p) {
    iParticleHide(p.View.Sparks.System);
}

void PlayEffect(Stage& p, Handle sound, int loops) {
    if (p.Settings.SoundOn == 1) iSoundPlayNow(sound, loops);
}

// Meant to be called again and again: the check keeps a running loop from starting over, and a
// loop that was silenced by the setting starts at the first call after it is switched on.
void KeepEffectLooping(Stage& p, Handle sound) {
    if (!iSoundPlaying(sound)) PlayEffect(p, sound, -1);
}

Handle SoundOf(const Stage& p, WorldSound sound) {
    const SharedAssets& s = p.Assets;
    switch (sound) {
    case WorldSound::Step:
        return s.StepSound;
    case WorldSound::ShotGun:
        return s.ShotGunSound;
    case WorldSound::ShotLaser:
        return s.ShotLaserSound;
    case WorldSound::Fire:
        return s.FireSound;
    case WorldSound::Hit:
        return s.HitSound;
    case WorldSound::HeroDie:
        return s.HeroDieSound;
    }
    // Reached for a number outside the enum, which the cast in ShowEffect lets through.
    return 0;
}

bool ShowEffect(Stage& p, const WorldEvent& e) {
    switch (e.what) {
    case Event::Sound:
        Sound(p, static_cast<WorldSound>(e.i), e.j);
        return true;
    case Event::HeroHit: // the hero's parts flash too (view/hero_view.cpp)
        Shake(p, kHeroShake, kHeroShakeMs);
        return true;
    case Event::ShotImpact:
        ShowShotImpact(p, e.x, e.y, e.i);
        return true;
    case Event::BonusBurst:
        Shake(p, kBonusShake, kBurstShakeMs);
        return true;
    default:
        return false;
    }
}
