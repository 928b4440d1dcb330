#include "view/stage.h"

Stage::Stage(const WorldConfig& config) : World(config) {
    Events.on = true;
}

Stage::~Stage() = default;
