#include "app/run.h"

#include "app/form.h"
#include "app/program.h"
#include "core/input_recording.h"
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
           ", \"seed\": " + std::to_string(p.config.seed) +
           ", \"windowed\": " + std::to_string(p.Settings.Windowed) +
           ", \"restarted\": " + std::to_string(p.RestartRecord.Restarted) +
           ", \"pid\": " + std::to_string(::getpid()) + "}\n";
}
