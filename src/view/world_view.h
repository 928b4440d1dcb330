// What shows the world: for every object of the rules, the engine objects that draw it and
// the sounds it makes. DrawWorld brings them up to the world: first what its steps did (the
// events), then a look for each object the world made since, then where everything stands
// now. It may run any number of times in a frame.
#pragma once

#include "view/effects.h"
#include "view/prop_view.h"
#include "view/scenery_view.h"

class Stage;

struct WorldView {
    SceneryView Scenery;
    PropsView Props;
    HitSparks Sparks;
};

void DrawWorld(Stage& p);
