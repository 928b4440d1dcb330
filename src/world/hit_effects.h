// What a hit looks like: the hero and a terrorist flash as they are hit, sparks fly where a
// shot meets a prop, and the view shakes on explosions and on the hero's hits while the
// player has "Screen shake" on. Presentation alone: it sets nothing the rules read, times
// nothing they time and draws nothing from the game's generator (the sparks' spread is the
// engine's own), so a recording plays the same game with any of it on or off.
#pragma once

#include "engine/engine.h"

class World;
class TEnemy;

// The sparks of every impact: one particle system of the world's, with its emitter.
struct HitSparks {
    Handle System = 0, Emitter = 0;
};

// Once, as the world is made.
void MakeHitSparks(World& P);
// With the world's sprites.
void ShowHitSparks(World& P);
void HideHitSparks(World& P);

// The hero was hit (armor or energy): he flashes red and the view shakes a little.
void ShowHeroHit(World& P);
// A shot landed on a terrorist: it flashes.
void ShowTerroristHit(World& P, const TEnemy& terrorist);
// A shot met a prop at (x, y): sparks, more of them and farther for a bigger shot (size 1
// for a gun's, up to 5 for the fully charged ball); a big ball's burst shakes the view.
void ShowShotImpact(World& P, long double x, long double y, int size);
// A bonus shot out of the sky bursts: the view shakes.
void ShowBonusBurst(World& P);
