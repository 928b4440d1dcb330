#include "world/hero/hero_weapons.h"

#include "world/actors/effects.h"
#include "world/hero/flame.h"
#include "world/hero/hero.h"
#include "world/hero/hero_keys.h"
#include "world/hero/hero_missiles.h"
#include "world/world.h"

#include <cmath>
#include <numbers>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

// Where a shot leaves the gun, by aim 1..5 (index 0 unused): x is out in front by the
// facing, y follows the shot's angle; lying, the gun sits low and far in front.
struct MuzzleRow {
    long double ahead[6];
    long double reach, lift;
    long double lyingAhead;
};
constexpr MuzzleRow ABMuzzle{{0, 2.1L, 2.1L, 0, 1.2L, 0}, 2.5L, 0.35L, 3.1L};
constexpr MuzzleRow CESMuzzle{{0, 1, 1, 0, 0.5L, 0}, 0.8L, 0.28L, 1.5L};
constexpr MuzzleRow FlashMuzzle{{0, 3, 3, 0, 1.8L, 0}, 3.6L, 0.35L, 3.5L};

// Muzzle flash orientation in degrees by aim, facing right and left.
constexpr float FlashDegreesRight[6] = {0, 0, 45, 90, -45, -90};
constexpr float FlashDegreesLeft[6] = {0, 180, 135, 90, 225, -90};

int32_t ValidAim(int32_t aim) {
    return aim >= 1 && aim <= 5 ? aim : 1;
}

struct Spot {
    long double x, y;
};

Spot MuzzleSpot(const THero& H, const MuzzleRow& row, long double angle) {
    const long double side = H.FacingRight ? 1 : -1;
    if (H.Lying) return {H.X + side * row.lyingAhead, H.Y + 0.1L};
    return {H.X + side * row.ahead[ValidAim(H.Aim)], std::sin(angle) * row.reach + H.Y + row.lift};
}

void Launch(TMissile& m, long double angle, Spot at) {
    m.Launch(angle, at.x, at.y);
}

TMissile* LaunchFrom(World& P, std::vector<std::unique_ptr<TMissile>>& pool, long double angle,
                     const MuzzleRow& row) {
    TMissile* m = HighestFree(pool);
    if (m) Launch(*m, angle, MuzzleSpot(*P.Game.Hero, row, angle));
    return m;
}

void FlashAndRecoil(World& P, Handle flash, long double angle) {
    THero& H = *P.Game.Hero;
    const int32_t aim = ValidAim(H.Aim);
    float degrees = H.FacingRight ? FlashDegreesRight[aim] : FlashDegreesLeft[aim];
    if (H.Lying) degrees = H.FacingRight ? 0.0f : 180.0f;
    const Spot at = MuzzleSpot(H, FlashMuzzle, angle);
    iSpriteOrientationSet(flash, degrees);
    iSpriteLocationSet(flash, TVector2{static_cast<float>(at.x), static_cast<float>(at.y)});
    iSpriteShow(flash);
    H.RecoilAim = static_cast<uint8_t>(aim);
    if (!H.Lying) RecoilLayers(P, true);
}

void StepPool(std::vector<std::unique_ptr<TMissile>>& pool) {
    for (auto& m : pool) {
        if (!m->MissileFree) m->Update();
        if (m->MissileFree) iSpriteHide(m->MissileSprite);
    }
}

float Degrees(long double radians) {
    return static_cast<float>(radians * 180 / Pi);
}

// Ball pictures and hit sizes by charge: two charge steps per picture.
int BallStep(int32_t charge) {
    return charge < 1 ? 1 : charge > 10 ? 5 : (charge + 1) / 2;
}

} // namespace

long double AimAngle(int32_t aim, bool facingRight) {
    static constexpr long double Right[6] = {0, 0, Pi / 4, Pi / 2, -Pi / 4, -Pi / 2};
    static constexpr long double Left[6] = {0, Pi, 3 * Pi / 4, Pi / 2, -3 * Pi / 4, -Pi / 2};
    return (facingRight ? Right : Left)[ValidAim(aim)];
}

void StepHeroMissiles(World& P) {
    THero& H = *P.Game.Hero;
    StepPool(H.MissilesA);
    StepPool(H.MissilesB);
    StepPool(H.MissilesC);
    if (P.Game.Weapon() == 4 && HeldKeysOf(P.Actions).fire) FlameThrowerStep(P);
    StepPool(H.MissilesE);
    StepPool(H.MissilesS);
}

void ChargeStep(World& P) {
    THero& H = *P.Game.Hero;
    const bool held = HeldKeysOf(P.Actions).pad0;
    const uint32_t now = P.Now;
    if (held && now - H.ChargeTick > 300) {
        H.ChargeTick = now;
        H.Charge = H.Charge + 1 > 10 ? 10 : H.Charge + 1;
    }
    if (H.Charge <= 0 || held) return;
    // With every ball in flight the charge waits for the next free one.
    TMissile* ball = HighestFree(H.MissilesS);
    if (!ball) return;
    const int step = BallStep(H.Charge);
    iSpriteTextureSet(ball->MissileSprite, H.MissileTexS[step]);
    ball->MissileHalfWidth = ball->MissileHalfHeight = 0.44L * step;
    H.Charge = 0;
    const long double angle = AimAngle(H.Aim, H.FacingRight);
    Launch(*ball, angle, MuzzleSpot(H, CESMuzzle, angle));
}

void FireStep(World& P) {
    THero& H = *P.Game.Hero;
    if (!HeldKeysOf(P.Actions).fire) return;
    const uint32_t now = P.Now;
    if (now - H.FireTick <= 100) return;
    H.FireTick = now;
    const long double theta = AimAngle(H.Aim, H.FacingRight);
    switch (P.Game.Weapon()) {
    case 1:
        LoopSound(P, WorldSound::ShotGun);
        if (LaunchFrom(P, H.MissilesA, theta, ABMuzzle))
            FlashAndRecoil(P, H.SplashABESprite, theta);
        break;
    case 2:
        for (int k = -1; k <= 1; ++k) {
            LoopSound(P, WorldSound::ShotGun);
            const long double angle = theta - 0.35L * k;
            if (LaunchFrom(P, H.MissilesB, angle, ABMuzzle) && k == 0)
                FlashAndRecoil(P, H.SplashABESprite, theta);
        }
        break;
    case 3:
        if (TMissile* m = LaunchFrom(P, H.MissilesC, theta, CESMuzzle)) {
            LoopSound(P, WorldSound::ShotLaser);
            iSpriteOrientationSet(m->MissileSprite, Degrees(theta));
            FlashAndRecoil(P, H.SplashCSprite, theta);
        }
        break;
    case 5:
        LoopSound(P, WorldSound::ShotGun);
        if (TMissile* m = LaunchFrom(P, H.MissilesE, theta, CESMuzzle)) {
            iSpriteOrientationSet(m->MissileSprite, Degrees(theta));
            FlashAndRecoil(P, H.SplashABESprite, theta);
        }
        break;
    default:
        break;
    }
}

void RecoilLayers(World& P, bool back) {
    THero& H = *P.Game.Hero;
    const long double phi = AimAngle(H.RecoilAim, H.FacingRight);
    const long double d = back ? -0.1L : 0.1L;
    for (Handle sprite : {H.BShSprite, H.BSprite, H.WSprite}) {
        const TVector2 at = iSpriteLocation(sprite);
        iSpriteLocationSet(sprite, TVector2{static_cast<float>(at.x + std::cos(phi) * d),
                                            static_cast<float>(at.y + std::sin(phi) * d)});
    }
}

void EndRecoil(World& P) {
    THero& H = *P.Game.Hero;
    if (H.RecoilAim == 0) return;
    iSpriteHide(H.SplashABESprite);
    iSpriteHide(H.SplashCSprite);
    if (!H.Lying) RecoilLayers(P, false);
    H.RecoilAim = 0;
}
