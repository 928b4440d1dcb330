#include "shell/watch_run.h"

#include "core/keys.h"
#include "menus/music.h"
#include "shell/shell.h"

#include <string>

namespace {

constexpr int kFastFrames = 4;

// The watch is over: the player's play keys and the clock come back, no key of the
// recording stays held, and the view shows the boards it had.
void Leave(Shell& p) {
    RunWatch& w = p.Watching;
    w.replay.reset();
    for (const auto& keys : p.Controls.Keys)
        for (const uint8_t key : keys)
            if (key) p.engine.keyUp(key);
    p.Controls = w.controls;
    p.engine.holdTicks(std::nullopt);
    p.WatchedRun.reset();
    iPrintsHide();
    p.ChangeState(gsWorldScores);
}

} // namespace

void BeginWatchingRun(Shell& p, uint8_t) {
    RunWatch& w = p.Watching;
    if (!p.WatchedRun) return BackToWorldScores(p);
    w.controls = p.Controls;
    w.paused = w.fast = false;
    // A world as a new copy of the program starts a game on.
    if (p.Game.WorldReady) p.Game.NewGame();
    p.Game.RenewHero();
    PlayMusic(p, "2");
    p.InMenus = 0;
    w.replay.emplace(p, *p.WatchedRun);
}

void WatchingRunKeys(Shell& p) {
    RunWatch& w = p.Watching;
    if (!w.replay) return;
    if (iKeyClick(scan::Esc) || (w.replay->Ended() && iKeyClick(scan::Enter))) return Leave(p);
    if (EitherClicked(scan::P, scan::Space) || iKeyClick(scan::Pause)) w.paused = !w.paused;
    if (EitherClicked(scan::F, scan::Tab)) w.fast = !w.fast;
}

void DrawWatchingRun(Shell& p) {
    RunWatch& w = p.Watching;
    iPrintsHide();
    if (!w.replay) return;
    for (int i = 0; i < (w.fast ? kFastFrames : 1) && !w.paused && !w.replay->Ended(); ++i)
        w.replay->Frame();
    const Handle font = p.Assets.MainFont;
    iPrintColorSet(1, 0.85f, 0.3f, 1);
    if (w.replay->Ended()) {
        iPrintCentered("Replay over: " + w.replay->Verdict().Text(), {0, 1}, {0.6f, 0.6f}, 0.1f,
                       font, 0);
        iPrintCentered("Score " + std::to_string(p.Game.GetScore()) + "   -   ENTER goes back",
                       {0, -0.5f}, {0.45f, 0.45f}, 0.1f, font, 0);
    } else if (w.replay->LevelDue()) {
        iPrintCentered("Level " + std::to_string(p.Game.GetLevel() + 1), {0, 0}, {1, 1}, 0.1f, font,
                       0);
    }
    std::string line = "REPLAY";
    if (w.paused) line += "  -  PAUSED";
    if (w.fast) line += "  -  x4";
    line += "     P pause   F faster   ESC back to the world's scores";
    iPrint(line, {-14.5f, -10.4f}, {0.42f, 0.42f}, 0.1f, font);
    iPrintColorSet(1, 1, 1, 1);
}

void BackToWorldScores(Shell& p) {
    p.WorldScoresObj.Open();
    p.ChangeState(gsWorldScores);
}
