#include "shell/watch_run.h"

#include "core/keys.h"
#include "core/play_keys.h"
#include "menus/music.h"
#include "shell/shell.h"
#include "view/world_ops.h"

#include <string>

namespace {

constexpr int kFastFrames = 4;

struct Colour {
    float r, g, b;
};
constexpr Colour kGold{1, 0.85f, 0.3f}, kRed{1, 0.35f, 0.3f}, kWhite{1, 1, 1};

// A line centred across the screen at `y`, over a dark copy of itself a little below and to
// the right: it reads on the sky and on the pavement alike.
void Shadowed(const std::string& text, float y, float scale, Colour c, Handle font) {
    const TVector2 size{scale, scale};
    const float x = -iTextWidth(text, size, 0.1f, font) / 2;
    const float off = 0.05f + 0.05f * scale;
    iPrintColorSet(0, 0, 0, 0.85f);
    iPrint(text, {x + off, y - off}, size, 0.1f, font);
    iPrintColorSet(c.r, c.g, c.b, 1);
    iPrint(text, {x, y}, size, 0.1f, font);
}

// The watch is over: the clock runs again, and the view shows the boards it had.
void Leave(Shell& p) {
    RunWatch& w = p.Watching;
    p.WorldScoresObj.LastWatched = w.replay->Ended() ? w.replay->Verdict().Text() : "left";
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
    if (w.replay->Ended()) {
        const bool verified = w.replay->Verdict().kind == RunVerdict::Verified;
        Shadowed("Replay over: " + w.replay->Verdict().Text(), 1.6f, 0.9f, verified ? kGold : kRed,
                 font);
        Shadowed("Score " + std::to_string(p.Game.GetScore()), 0.3f, 0.7f, kWhite, font);
        Shadowed("ENTER or ESC goes back to the world's scores", -0.9f, 0.5f, kWhite, font);
    } else if (w.replay->LevelDue()) {
        Shadowed("Level " + std::to_string(p.Game.GetLevel() + 1), 0.5f, 1, kGold, font);
    }
    std::string line = "REPLAY";
    if (w.paused) line += "  -  PAUSED";
    if (w.fast) line += "  -  x4";
    line += "     P pause   F faster   ESC back to the world's scores";
    Shadowed(line, -10.6f, 0.45f, kGold, font);
    iPrintColorSet(1, 1, 1, 1);
}

void BackToWorldScores(Shell& p) {
    p.WorldScoresObj.Open();
    p.ChangeState(gsWorldScores);
}
