// The hero's guns: the missile pools' flight, the fire key for weapons A, B, C and E, the
// charge ball on keypad 0, muzzle flashes and the recoil of the upper body.
#pragma once

#include <cstdint>

class World;
class THero;
class TMissile;

// Where a shot leaves the gun, by aim 1..5 (index 0 unused): x is out in front by the
// facing, y follows the shot's angle; lying, the gun sits low and far in front.
struct MuzzleRow {
    long double ahead[6];
    long double reach, lift;
    long double lyingAhead;
};
struct MuzzleSpot {
    long double x, y;
};
MuzzleSpot MuzzleSpotOf(const THero& H, const MuzzleRow& row, long double angle);

// The flashes a shot makes (an Event::MuzzleFlash's i).
constexpr int kGunFlash = 0, kLaserFlash = 1;

// Direction of a shot in radians for aim 1..5 and the facing (0 right, pi/2 up).
long double AimAngle(int32_t aim, bool facingRight);

// One frame of every flying missile of the pools A, B, C, then the flame (while it fires),
// then E and S; a missile that came to rest is hidden.
void StepHeroMissiles(World& P);

// Keypad 0: charge while held, release the ball when let go.
void ChargeStep(World& P);
// The fire key with the selected weapon A, B, C or E (the flame runs with the missiles).
void FireStep(World& P);

// The frame after a shot: flashes off, recoil undone.
void EndRecoil(World& P);
