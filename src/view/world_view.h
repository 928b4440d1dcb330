// What shows the world: for every object of the rules, the engine objects that draw it and
// the sounds it makes. DrawWorld brings them up to the world: first what its steps did (the
// events), then where everything stands now. It may run any number of times in a frame.
#pragma once

#include "view/effects.h"

class Stage;

struct WorldView {
    HitSparks Sparks;
};

void DrawWorld(Stage& p);
