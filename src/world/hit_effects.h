// What a hit looks like, as the rules tell the presentation of it: the hero and a terrorist
// flash as they are hit, sparks fly where a shot meets a prop, the view shakes on explosions
// and on the hero's hits. The rules only say that it happened (world/events.h); nothing of
// it is read back, so a recording plays the same game however it is shown.
#pragma once

class World;
class TEnemy;

// The hero was hit (armor or energy).
void ShowHeroHit(World& P);
// A shot landed on a terrorist.
void ShowTerroristHit(World& P, const TEnemy& terrorist);
// A shot met a prop at (x, y): size 1 for a gun's, up to 5 for the fully charged ball.
void ShowShotImpact(World& P, long double x, long double y, int size);
// A bonus shot out of the sky bursts.
void ShowBonusBurst(World& P);
