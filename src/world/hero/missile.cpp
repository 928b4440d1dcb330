/*
 * Starts pooled missiles and finds free ones; Launch leaves the hit size alone, so a size set
 * before it survives.
 */
#include "world/hero/missile.h"

void TMissile::Launch(long double angle, long double x, long double y) {
    MissileAngle = angle;
    MissileX = x;
    MissileY = y;
    MissileFree = 0;
    MissileAge = 0;
}

TMissile* HighestFree(const std::vector<std::unique_ptr<TMissile>>& pool) {
    TMissile* found = nullptr;
    for (const auto& m : pool)
        if (m->MissileFree) found = m.get();
    return found;
}
