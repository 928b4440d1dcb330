#include "menus/screens.h"

#include "menus/player_games.h"

Screens::Screens(const ScreensConfig& config, const ShellDoors& doors)
    : World(config.world), WindowedOverride(config.windowedOverride),
      ScoreService(config.scoreService), PlayerGames(config.playerGames), doors_(doors),
      desktop_(config.desktop) {
    OnlineClient.keepRun = [this](const scores::RunUpload& upload) { KeepUpload(*this, upload); };
}

Screens::~Screens() = default;
