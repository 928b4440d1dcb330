#include "shell/watch_run.h"

#include "core/keys.h"
#include "core/play_keys.h"
#include "menus/music.h"
#include "shell/shell.h"
#include "view/world_ops.h"

#include <string>

namespace {

constexpr int kFastFrames = 4;

// The watch is over: the clock runs again, and the view shows the boards it had.
void Leave(Shell& p) {
    RunWatch& w = p.Watching;
    w.replay.reset();
    w.shown.reset();
    p.engine.holdTicks(std::nullopt);
    p.WatchedRun.reset();
    iPrintsHide();
    p.ChangeState(gsWorldScores);
}

} // namespace

void BeginWatchingRun(Shell& p, uint8_t) {
    RunWatch& w = p.Watching;
    if (!p.WatchedRun) return BackToWorldScores(p);
    w.paused = w.fast = false;
    // A world as a new game begins on, as the recording's did.
    if (p.Game.WorldReady) NewGame(p);
    PlayMusic(p, "2");
    p.InMenus = 0;
    w.shown.emplace(p);
    w.replay.emplace(p, *p.WatchedRun, &*w.shown);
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
