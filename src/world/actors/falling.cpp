/*
 * Moves a falling body one frame down or sets it on a prop, writing the new height through y.
 */
#include "world/actors/falling.h"

#include "world/actors/hit_rect.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/world.h"

void FallStep(World& P, long double x, long double& y, long double halfWidth,
              long double halfHeight) {
    const THitRect below{
        static_cast<double>(y + halfHeight - 0.2L), static_cast<double>(x - halfWidth),
        static_cast<double>(y - halfHeight - 0.2L), static_cast<double>(x + halfWidth)};
    if (const TFirstPlaneThing* prop = FirstSolidProp(P.Game, below)) {
        // At 0.05 above the top, the next frame's lowered box reaches 0.15 into the prop, so the
        // body stays put.
        y = prop->Y + prop->HalfHeight + halfHeight + 0.05L;
        return;
    }
    y -= 0.2L;
    const long double floor = P.Game.Hero->GroundY - 1.5L;
    if (y < floor) y = floor;
}
