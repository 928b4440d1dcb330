#include "world/hit_effects.h"

#include "world/actors/enemy.h"
#include "world/world.h"

void ShowHeroHit(World& P) {
    P.Events.Add({Event::HeroHit});
}

void ShowTerroristHit(World& P, const TEnemy& terrorist) {
    if (!P.Events.on) return;
    const auto& enemies = P.Game.Enemies;
    for (size_t i = 0; i < enemies.size(); ++i)
        if (enemies[i].get() == &terrorist) P.Events.Add({Event::EnemyHit, int32_t(i)});
}

void ShowShotImpact(World& P, long double x, long double y, int size) {
    P.Events.Add({Event::ShotImpact, size, 0, x, y});
}

void ShowBonusBurst(World& P) {
    P.Events.Add({Event::BonusBurst});
}
