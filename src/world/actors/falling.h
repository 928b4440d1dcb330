// What a shot pop-up or bonus does each frame once it falls: it drops 0.2 until it would
// meet a solid prop, then sits 0.05 above that prop's top; the ground stops it at
// GroundY - 1.5.
#pragma once

class World;

void FallStep(World& P, long double x, long double& y, long double halfWidth,
              long double halfHeight);
