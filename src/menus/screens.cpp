#include "menus/screens.h"

Screens::Screens(const ScreensConfig& config, const ShellDoors& doors)
    : World(config.world), WindowedOverride(config.windowedOverride),
      ScoreService(config.scoreService), PlayerGames(config.playerGames), doors_(doors),
      desktop_(config.desktop) {}

Screens::~Screens() = default;
