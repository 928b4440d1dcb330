// How evenly a steadily scrolling world moves on the screen. The engine's own loop runs
// with the game's step of 15 ms on a simulated display of 60 or 144 Hz (pump() at each
// refresh), a sprite moves at the walking and scrolling speed of 0.2 units per step for
// 10 s, and the distance it is drawn moved between refreshes is compared with its mean:
// max_deviation_px is the largest difference. smooth:0 is the engine drawing the last
// step only, smooth:1 drawing between the last two steps.
#include "engine/context.h"
#include "engine/engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kStepUnits = 0.2f; // the scroll and walking step of the game
constexpr double kPixelsPerUnit = 25;
constexpr double kSeconds = 10;

// Pixels moved between displayed frames over the run.
std::vector<double> DrawnSteps(int hz, bool smooth) {
    engine::ManualClock clock(1000);
    engine::EngineConfig config;
    config.clock = &clock;
    config.smoothMotion = smooth;
    engine::Engine e(config);
    engine::EngineBinding binding(e);
    Handle sprite = 0;
    float x = 0;
    e.setCallbacks({[&] {
                        iFrqSet(0.015f);
                        sprite = iSpriteCreate("", 0);
                        iSpriteShow(sprite);
                    },
                    [&] {
                        x -= kStepUnits;
                        iSpriteLocationSet(sprite, {x, 0});
                    },
                    nullptr});
    // The display shows the last picture drawn by each refresh.
    double shown = 0;
    std::vector<double> drawn;
    e.setRenderObserver([&] { shown = e.sprite(sprite).drawnAt.x * kPixelsPerUnit; });
    e.open();
    const double period = 1000.0 / hz;
    for (int k = 0; k <= int(kSeconds * hz); ++k) {
        clock.setPrecise(1000 + k * period);
        e.pump();
        drawn.push_back(shown);
    }
    e.close();
    std::vector<double> steps;
    // The first second settles the loop in; a frame before the first step draws nothing.
    for (size_t i = size_t(hz) + 1; i < drawn.size(); ++i) steps.push_back(drawn[i - 1] - drawn[i]);
    return steps;
}

void FramePacing(benchmark::State& state) {
    const int hz = int(state.range(0));
    const bool smooth = state.range(1) != 0;
    std::vector<double> steps;
    for (auto _ : state) steps = DrawnSteps(hz, smooth);
    double mean = 0;
    for (double d : steps) mean += d;
    mean /= double(steps.size());
    double worst = 0;
    for (double d : steps) worst = std::max(worst, std::fabs(d - mean));
    state.counters["max_deviation_px"] = worst;
    state.counters["mean_px"] = mean;
    state.counters["frames"] = double(steps.size());
}

BENCHMARK(FramePacing)
    ->ArgNames({"hz", "smooth"})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({144, 0})
    ->Args({144, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
