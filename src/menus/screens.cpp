#include "menus/screens.h"

Screens::Screens(const ScreensConfig& config)
    : World(config.world), WindowedOverride(config.windowedOverride),
      ScoreService(config.scoreService), desktop_(config.desktop) {}

Screens::~Screens() = default;
