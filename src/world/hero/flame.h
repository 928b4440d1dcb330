// The flame thrower: fifteen elements along the flame, each turning toward the aim at its
// own rate and burning what its point touches.
#pragma once

#include <cstdint>

class World;
struct TFlameThrowlerMissile;

// The element's direction for aim 1..5 and the facing; facing left the downward aims are
// written past pi so that an element turns through the left side.
long double FlameAimAngle(int32_t aim, bool facingRight);

void FlameStep(World& P, TFlameThrowlerMissile& flame);
// Every element, with the fire sound kept looping.
void FlameThrowerStep(World& P);
