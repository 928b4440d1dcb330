// Levels: the level start, one frame of play on the busiest of several generated city levels
// with every fire burning, and drawing such a frame at 800 x 600 with SDL's software
// renderer (run with SDL_VIDEODRIVER=dummy for no window and no GPU).
#include "app/form.h"
#include "app/program.h"
#include "shell/engine_init.h"
#include "shell/frame.h"
#include "shell/loading_bar.h"
#include "view/world_ops.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/level.h"
#include "world/savegame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr uint32_t FrameMs = 15;

struct Session {
    engine::ManualClock clock;
    std::unique_ptr<Program> P;

    Session(engine::Backend backend, uint32_t seed) {
        ProgramConfig config;
        config.backend = backend;
        config.assetRoot = KORVANTA_BUILD_DIR;
        config.saveRoot = std::filesystem::temp_directory_path();
        config.clock = &clock;
        config.seed = seed;
        P = std::make_unique<Program>(config);
        if (!FormCreate(*P)) std::abort();
        Frame();
        SetUpWorld(*P);
    }

    void Frame() {
        clock.advance(FrameMs);
        P->engine.frame();
        BetweenFrames(*P, P->FrameTick);
    }

    // A new level after `previous`, put into play as the frame dispatch does.
    void Level(int32_t previous) {
        ClearLevel(*P);
        P->Game.SetLevel(previous);
        P->ChangeState(gsLevelStart);
        Frame();
    }

    size_t Load() const {
        const TGame& g = P->Game;
        return g.Props.size() + g.Enemies.size() + g.Bonuses.size();
    }
};

// The busiest city level of a few seeds, played until every fire burns at full height. The
// hero stands at the start wearing armor the terrorists' shots cannot wear through, so the
// level stays in play however long the benchmark runs.
std::unique_ptr<Session> BusyCityLevel(engine::Backend backend) {
    uint32_t best = 1;
    size_t bestLoad = 0;
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        Session s(engine::Backend::Headless, seed);
        s.Level(0);
        if (s.Load() > bestLoad) {
            bestLoad = s.Load();
            best = seed;
        }
    }
    auto s = std::make_unique<Session>(backend, best);
    s->Level(0);
    s->P->Game.SetArmor(1 << 30);
    for (int i = 0; i < 200; ++i) s->Frame(); // fires live 2 s: now they are at full height
    return s;
}

void StartLevelBench(benchmark::State& state) {
    Session s(engine::Backend::Headless, 7);
    s.Level(0); // pictures decoded once, as after the first level of a game
    int32_t previous = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearLevel(*s.P);
        s.P->Game.SetLevel(previous);
        previous = (previous + 1) % 3; // levels 1, 2 and 3: city, city, train
        state.ResumeTiming();
        StartLevel(*s.P, [&s] { NextBarStep(*s.P); });
    }
}

void FrameLogicBench(benchmark::State& state) {
    auto s = BusyCityLevel(engine::Backend::Headless);
    for (auto _ : state) s->Frame();
    if (s->P->GameState() != gsPlaying) state.SkipWithError("the level did not stay in play");
    state.counters["fires"] = static_cast<double>(std::count_if(
        s->P->Game.Props.begin(), s->P->Game.Props.end(), [](auto& p) { return p->IsFire(); }));
    state.counters["terrorists"] = static_cast<double>(s->P->Game.Enemies.size());
}

void FrameRenderBench(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto s = BusyCityLevel(engine::Backend::Sdl);
    for (auto _ : state) iRender();
}

} // namespace

BENCHMARK(StartLevelBench)->Name("StartLevel")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLogicBench)->Name("FrameLogic")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameRenderBench)->Name("FrameRender")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
