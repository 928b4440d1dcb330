/*
 * Turns each hit into one event on the world's list, carrying plain numbers only: a terrorist goes
 * by its Serial, not its address.
 */
#include "world/hit_effects.h"

#include "world/actors/enemy.h"
#include "world/world.h"

void ShowHeroHit(World& P) {
    P.Events.Add({Event::HeroHit});
}

void ShowTerroristHit(World& P, const TEnemy& terrorist) {
    P.Events.Add({Event::EnemyHit, static_cast<int32_t>(terrorist.Serial)});
}

void ShowShotImpact(World& P, long double x, long double y, int size) {
    P.Events.Add({Event::ShotImpact, size, 0, x, y});
}

void ShowBonusBurst(World& P) {
    P.Events.Add({Event::BonusBurst});
}
