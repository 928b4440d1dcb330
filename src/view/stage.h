// The world as the player sees and hears it: the rules' world, and what shows it (the
// view's sprites, textures, particle systems and sounds), drawn from the world's state and
// from the events its steps write down.
#pragma once

#include "view/world_view.h"
#include "world/world.h"

class Stage : public World {
  public:
    explicit Stage(const WorldConfig& config);
    ~Stage();

    WorldView View;
};
