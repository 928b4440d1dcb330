// Hits on the hero, the armor it wears, the gap behind a train wagon and the dying sequence.
#pragma once

#include <cstdint>

class World;

// A terrorist missile reached the hero: armor takes the hit whole while there is any, else
// the energy falls; at 0 the hero starts dying. Nothing while already dead or dying.
void DamageHero(World& P, int32_t amount);

// Train levels: true when the hero touches the gap behind a wagon (it then starts dying).
bool WagonGapTest(World& P);
// One frame of the dying animation; true once it has run out (the level then decides on
// another try or the game's end).
bool DyingStep(World& P);
