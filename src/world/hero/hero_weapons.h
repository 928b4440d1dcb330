// The hero's guns: the missile pools' flight, the fire key for weapons A, B, C and E, the
// charge ball on keypad 0, muzzle flashes and the recoil of the upper body.
#pragma once

#include <cstdint>

class World;
class THero;
class TMissile;

// Direction of a shot in radians for aim 1..5 and the facing (0 right, pi/2 up).
long double AimAngle(int32_t aim, bool facingRight);

// One frame of every flying missile of the pools A, B, C, then the flame (while it fires),
// then E and S; a missile that came to rest is hidden.
void StepHeroMissiles(World& P);

// Keypad 0: charge while held, release the ball when let go.
void ChargeStep(World& P);
// The fire key with the selected weapon A, B, C or E (the flame runs with the missiles).
void FireStep(World& P);

// Moves the upper-body layers a tenth along the last shot's direction: back, or forward to
// undo it.
void RecoilLayers(World& P, bool back);
// The frame after a shot: flashes off, recoil undone.
void EndRecoil(World& P);
