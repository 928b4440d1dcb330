// The one door through which the state changes. Between the state left and the state
// entered: the screen's layers change, the world's moving sprites go behind a dialog or the
// entry form and come forward again, a game left for the menus ends there, and the entered
// state's row runs its enter step.
#include "core/game_state.h"
#include "menus/music.h"
#include "shell/layers.h"
#include "shell/restart.h"
#include "shell/shell.h"
#include "shell/state_table.h"
#include "view/world_ops.h"

namespace {

// Back in the menus after a game: its world goes, a new game waits, the menu track plays.
void BackToMenus(Shell& p) {
    if (p.Game.WorldReady) NewGame(p);
    p.InMenus = 1;
    StopMusic(p, "2");
    PlayMusic(p, "1");
}

void FollowWorldBehind(Shell& p, uint8_t from, uint8_t to) {
    const bool before = HasStateFlag(from, kWorldBehind), after = HasStateFlag(to, kWorldBehind);
    if (!before && after) RaiseMovingSprites(p);
    if (before && !after) LowerMovingSprites(p);
}

} // namespace

Shell::Shell(const ScreensConfig& config) : Screens(config, *this) {}

void Shell::EnterState(uint8_t next) {
    const uint8_t from = GameState();
    if (next == from) return;
    SetState(next);
    ChangeLayers(*this, LayersOf(*this, from), LayersOf(*this, next));
    FollowWorldBehind(*this, from, next);
    if (!HasStateFlag(from, kMenus) && HasStateFlag(next, kMenus)) BackToMenus(*this);
    StateRowOf(next).enter(*this, from);
    FollowResumedGame(*this, next);
}
