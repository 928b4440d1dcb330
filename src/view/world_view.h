// What shows the world: for every object of the rules, the engine objects that draw it and
// the sounds it makes. DrawWorld brings them up to the world: a look for each object the
// world made since (and none for those that went), then what its steps did (the events),
// then where everything stands now. It may run any number of times in a frame.
#pragma once

#include "view/bonus_view.h"
#include "view/effects.h"
#include "view/enemy_view.h"
#include "view/hero_view.h"
#include "view/hud.h"
#include "view/prop_view.h"
#include "view/scenery_view.h"

class Stage;

struct WorldView {
    HeroLook Hero;
    SceneryView Scenery;
    PropsView Props;
    std::vector<EnemyLook> Enemies;
    std::vector<BonusLook> Bonuses;
    HitSparks Sparks;
    HudView Hud;
};

// `restored`: the objects made since were read back from a saved game, and show at once as
// they were.
void DrawWorld(Stage& p, bool restored = false);
