/*
 * Moves a falling thing down one step of 0.2, or rests it on a solid prop.
 */
#include "actors/falling.h"

#include "actors/hit_rect.h"
#include "actors/props.h"
#include "hero/hero.h"
#include "world/world.h"

void FallStep(World& P, long double x, long double& y, long double halfWidth,
              long double halfHeight) {
    const THitRect below{
        static_cast<double>(y + halfHeight - 0.2L), static_cast<double>(x - halfWidth),
        static_cast<double>(y - halfHeight - 0.2L), static_cast<double>(x + halfWidth)};
    if (const TFirstPlaneThing* prop = FirstSolidProp(P.Game, below)) {
        y = prop->Y + prop->HalfHeight + halfHeight + 0.05L;
        return;
    }
    y -= 0.2L;
    // This bounds the centre y, not the lower edge, relative to the hero's ground.
    const long double floor = P.Game.Hero->GroundY - 1.5L;
    if (y < floor) y = floor;
}
