/*
 * Sets up the state the screens share from the configuration.
 */
#include "menus/screens.h"

#include "menus/player_games.h"

Screens::Screens(const ScreensConfig& config, ShellDoor& door)
    : Stage(config.world), WindowedOverride(config.windowedOverride),
      ScoreService(config.scoreService), PlayerGames(config.playerGames), door_(door),
      desktop_(config.desktop) {
    // The hook captures this object, so it must outlive the client's use of it.
    OnlineClient.keepRun = [this](const scores::RunUpload& upload) { KeepUpload(*this, upload); };
}

Screens::~Screens() = default;
