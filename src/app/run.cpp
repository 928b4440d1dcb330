#include "app/run.h"

#include "app/form.h"
#include "app/program.h"
#include "core/input_recording.h"
#include "menus/daily_run.h"
#include "world/game_origin.h"
#include "world/hero/hero.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

bool ClosingTimerRunning(const Program& p) {
    for (int i = 1; i <= 4; ++i)
        if (p.Form.Timers[i].Enabled) return true;
    return false;
}

bool BudgetSpent(const Program& p, const RunControl& c) {
    return c.maxFrames && p.Frames >= *c.maxFrames;
}

// The daily game asked for, the world view's boards or a run of theirs on the way.
bool WaitsForTheService(const Program& p) {
    const TWorldScoresMenu& view = p.WorldScoresObj;
    return p.GameState() == gsDailyWait ||
           (p.GameState() == gsWorldScores &&
            (view.Status == TWorldScoresMenu::Boards::Loading || view.Fetching));
}

void RunStepped(Program& p, const RunControl& c) {
    auto& clock = *c.steppedClock;
    auto start = std::chrono::steady_clock::now();
    uint32_t tick = clock.nowMs() - kFrameMs;
    for (uint64_t step = 0; !p.Form.Closed; ++step) {
        bool running = !p.engine.exitRequested();
        if (running && BudgetSpent(p, c)) break;
        if (running && !c.maxFrames && c.replay && p.Frames > c.replay->LastFrame()) break;
        if (!running && !ClosingTimerRunning(p)) break;
        tick = c.replay && running ? c.replay->Feed(p.engine, p.Frames) : tick + kFrameMs;
        clock.set(tick);
        if (running) p.engine.frame();
        BetweenFrames(p, running ? p.FrameTick : tick);
        if (c.pace)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(kFrameMs * (step + 1)));
        else if (WaitsForTheService(p))
            // The service answers in real time: the wait takes the frames it would in play,
            // not a budget of frames spent in a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    }
}

void RunRealTime(Program& p, const RunControl& c) {
    p.engine.runLoop([&] {
        BetweenFrames(p, p.FrameTick);
        if (p.Form.Closed || BudgetSpent(p, c)) iExit();
    });
    while (!p.Form.Closed && !BudgetSpent(p, c) && ClosingTimerRunning(p)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        BetweenFrames(p, p.engine.clock().nowMs());
    }
}

} // namespace

void RunForm(Program& p, const RunControl& c) {
    if (c.steppedClock)
        RunStepped(p, c);
    else
        RunRealTime(p, c);
}

namespace {

// The game being played or last played: its seed, where the seed came from, and for a daily
// game its day and whether it is the day's ranked attempt; null before any.
std::string GameJson(const Program& p) {
    if (!p.Run.Has()) return "null";
    const RunFile& run = p.Run.Run();
    std::string json = "{\"seed\": " + std::to_string(run.seed) + ", \"origin\": \"" +
                       OriginName(run.origin.origin) + "\"";
    if (const auto seal = DailySealOf(run))
        json += ", \"daily\": \"" + seal->day + "\", \"attempt\": \"" +
                (IsDailyPractice(p) ? "practice" : "ranked") + "\"";
    return json + "}";
}

// A text as a JSON string.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The world view on screen: whether its boards came, their rows, and how the last run
// watched from it ended; null elsewhere.
std::string WorldViewJson(const Program& p) {
    if (p.GameState() != gsWorldScores) return "null";
    const TWorldScoresMenu& view = p.WorldScoresObj;
    using enum TWorldScoresMenu::Boards;
    const char* status = view.Status == Loading  ? "loading"
                         : view.Status == Loaded ? "loaded"
                                                 : "offline";
    const auto rows = [&](uint8_t tab) {
        const auto& board = view.Rows[tab];
        return board ? std::to_string(board->size()) : std::string("null");
    };
    return std::string("{\"status\": \"") + status + "\", \"week\": " + rows(wtWeek) +
           ", \"yesterday\": " + rows(wtYesterday) +
           ", \"last_watched\": " + JsonText(view.LastWatched) + "}";
}

} // namespace

std::string StateJson(const Program& p) {
    const TGame& g = p.Game;
    bool world = g.WorldReady != 0;
    auto counter = [&](int32_t v) { return world ? std::to_string(v) : std::string("null"); };
    std::string scroll = g.Hero ? std::to_string(g.Hero->ScrollDistance) : "null";
    // Where the rules hold the hero: the centre of its box, y upward.
    std::string hero = "null";
    if (g.Hero) {
        char text[96];
        std::snprintf(text, sizeof text, "{\"x\": %.4f, \"y\": %.4f}",
                      static_cast<double>(g.Hero->X), static_cast<double>(g.Hero->Y));
        hero = text;
    }
    return "{\"state\": " + std::to_string(p.GameState()) +
           ", \"in_menus\": " + std::to_string(p.InMenus) +
           ", \"level\": " + counter(g.GetLevel()) + ", \"score\": " + counter(g.GetScore()) +
           ", \"energy\": " + counter(g.GetEnergy()) + ", \"lives\": " + counter(g.GetLives()) +
           ", \"armor\": " + counter(g.GetArmor()) + ", \"weapon\": " + counter(g.Weapon()) +
           ", \"scroll_distance\": " + scroll + ", \"hero\": " + hero +
           ", \"frames\": " + std::to_string(p.Frames) +
           ", \"seed\": " + std::to_string(p.config.seed) + ", \"game\": " + GameJson(p) +
           ", \"world_view\": " + WorldViewJson(p) +
           ", \"windowed\": " + std::to_string(p.Settings.Windowed) +
           ", \"restarted\": " + std::to_string(p.RestartRecord.Restarted) +
           ", \"pid\": " + std::to_string(::getpid()) + "}\n";
}
