/*
 * Fires the hero's weapons and flies what they launched. FireStep and ChargeStep turn keys into
 * launches: both take a free missile from a pool, place it at the muzzle by aim and facing, and
 * report the shot as an event for the view. StepHeroMissiles carries the launched missiles on. A
 * gun's shot also leaves its aim in RecoilAim, which EndRecoil reads and clears.
 */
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

constexpr MuzzleRow ABMuzzle{{0, 2.1L, 2.1L, 0, 1.2L, 0}, 2.5L, 0.35L, 3.1L};
constexpr MuzzleRow CESMuzzle{{0, 1, 1, 0, 0.5L, 0}, 0.8L, 0.28L, 1.5L};

// Aims index six-entry tables whose entry 0 is unused, so anything outside 1..5 falls back to 1,
// straight ahead.
int32_t ValidAim(int32_t aim) {
    return aim >= 1 && aim <= 5 ? aim : 1;
}

// The missile leaves the pool's highest free place; the view is told which.
TMissile* LaunchFrom(World& P, std::vector<std::unique_ptr<TMissile>>& pool, HeroMissileKind kind,
                     long double angle, const MuzzleRow& row) {
    TMissile* m = HighestFree(pool);
    if (!m) return nullptr;
    const MuzzleSpot at = MuzzleSpotOf(*P.Game.Hero, row, angle);
    m->Launch(angle, at.x, at.y);
    for (size_t i = 0; i < pool.size(); ++i)
        if (pool[i].get() == m)
            P.Events.Add({Event::HeroShot, static_cast<int32_t>(kind), static_cast<int32_t>(i)});
    return m;
}

// The gun's flash at the muzzle (or the laser's), and the upper body's recoil.
void FlashAndRecoil(World& P, int flash, long double angle) {
    THero& H = *P.Game.Hero;
    P.Events.Add({Event::MuzzleFlash, flash, 0, angle});
    // ValidAim never gives 0, so 0 can mean that no recoil is pending. The aim is kept because
    // H.Aim may differ by the time EndRecoil runs.
    H.RecoilAim = static_cast<uint8_t>(ValidAim(H.Aim));
    if (!H.Lying) P.Events.Add({Event::RecoilBack, 0, 0, AimAngle(H.RecoilAim, H.FacingRight)});
}

void StepPool(std::vector<std::unique_ptr<TMissile>>& pool) {
    for (auto& m : pool)
        if (!m->MissileFree) m->Update();
}

// Ball pictures and hit sizes by charge: two charge steps per picture.
int BallStep(int32_t charge) {
    return charge < 1 ? 1 : charge > 10 ? 5 : (charge + 1) / 2;
}

} // namespace

MuzzleSpot MuzzleSpotOf(const THero& H, const MuzzleRow& row, long double angle) {
    const long double side = H.FacingRight ? 1 : -1;
    if (H.Lying) return {H.X + side * row.lyingAhead, H.Y + 0.1L};
    // With ABMuzzle and aim 2 to the right, x is 2.1 ahead and y is sin(pi/4) * 2.5 + 0.35, about
    // 2.12 above H.Y.
    return {H.X + side * row.ahead[ValidAim(H.Aim)], std::sin(angle) * row.reach + H.Y + row.lift};
}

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
    // FireStep has no case for weapon 4, so the flame is driven from here.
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
    // Launch leaves the sizes alone, and LaunchFrom finds this same ball, since no missile changes
    // state in between. Charge 6 is step 3: a half size of 1.32.
    ball->MissileHalfWidth = ball->MissileHalfHeight = 0.44L * step;
    H.Charge = 0;
    LaunchFrom(P, H.MissilesS, HeroMissileKind::S, AimAngle(H.Aim, H.FacingRight), CESMuzzle);
}

void FireStep(World& P) {
    THero& H = *P.Game.Hero;
    if (!HeldKeysOf(P.Actions).fire) return;
    const uint32_t now = P.Now;
    if (now - H.FireTick <= 100) return;
    // The tick is taken even if no missile is free, so a failed shot also waits more than 100
    // before the next try.
    H.FireTick = now;
    const long double theta = AimAngle(H.Aim, H.FacingRight);
    switch (P.Game.Weapon()) {
    case 1:
        LoopSound(P, WorldSound::ShotGun);
        if (LaunchFrom(P, H.MissilesA, HeroMissileKind::A, theta, ABMuzzle))
            FlashAndRecoil(P, kGunFlash, theta);
        break;
    case 2:
        for (int k = -1; k <= 1; ++k) {
            LoopSound(P, WorldSound::ShotGun);
            // A fan of theta + 0.35, theta and theta - 0.35, each needing its own free missile;
            // only the middle one flashes and recoils, once per volley.
            const long double angle = theta - 0.35L * k;
            if (LaunchFrom(P, H.MissilesB, HeroMissileKind::B, angle, ABMuzzle) && k == 0)
                FlashAndRecoil(P, kGunFlash, theta);
        }
        break;
    case 3:
        // The laser sounds only for a missile that really left; the other guns here sound with an
        // empty pool too.
        if (LaunchFrom(P, H.MissilesC, HeroMissileKind::C, theta, CESMuzzle)) {
            LoopSound(P, WorldSound::ShotLaser);
            FlashAndRecoil(P, kLaserFlash, theta);
        }
        break;
    case 5:
        LoopSound(P, WorldSound::ShotGun);
        if (LaunchFrom(P, H.MissilesE, HeroMissileKind::E, theta, CESMuzzle))
            FlashAndRecoil(P, kGunFlash, theta);
        break;
    default:
        break;
    }
}

void EndRecoil(World& P) {
    THero& H = *P.Game.Hero;
    if (H.RecoilAim == 0) return;
    P.Events.Add({Event::RecoilEnded, 0, H.Lying ? 1 : 0, AimAngle(H.RecoilAim, H.FacingRight)});
    H.RecoilAim = 0;
}
