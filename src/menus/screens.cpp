#include "menus/screens.h"

Screens::Screens(const ScreensConfig& config, ShellDoor& door)
    : Stage(config.world), WindowedOverride(config.windowedOverride),
      ScoreService(config.scoreService), PlayerGames(config.playerGames), door_(door),
      desktop_(config.desktop) {}

Screens::~Screens() = default;
