// Levels: the level start, one frame of play on the busiest of several generated city levels
// with every fire burning, and drawing such a frame into an 800 x 600 window (SDL's software
// renderer with SDL_VIDEODRIVER=dummy, the default here: no window shown and no GPU).
#include "app/form.h"
#include "app/program.h"
#include "engine/context.h"
#include "shell/engine_init.h"
#include "shell/frame.h"
#include "shell/loading_bar.h"
#include "view/world_ops.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/level.h"
#include "world/savegame.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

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
        // The drawing alone: no wait for the display's refresh (SDL keeps one even where
        // there is no display), which would count as drawing.
        config.vsync = false;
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

// What a drawing left in the window: how many colours, and the share of the most common one.
struct Drawn {
    size_t colours = 0;
    double commonest = 1;
};

Drawn Look(const engine::PixelsView& picture) {
    std::unordered_map<uint32_t, size_t> counts;
    for (uint32_t p : picture.argb) ++counts[p];
    size_t most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return {counts.size(), picture.argb.empty() ? 1 : double(most) / double(picture.argb.size())};
}

// Every frame of the busy level drawn into an 800 x 600 window: on the GPU where there is
// one, on SDL's software renderer where there is none (SDL_VIDEODRIVER=dummy, as here when
// nothing else is asked for). The level stands still, so each drawing is the same picture.
void FrameRenderBench(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto s = BusyCityLevel(engine::Backend::Sdl);
    engine::EngineBinding bind(s->P->engine);
    s->P->engine.drawFrame(); // pictures decoded and uploaded before timing
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) s->P->engine.drawFrame();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    const engine::PixelsView picture = s->P->engine.windowPixels();
    const Drawn drawn = Look(picture);
    // A level drawn has sky, buildings, props, terrorists and the HUD: thousands of colours,
    // none covering most of the window.
    if (picture.width < 800 || picture.height < 600 || drawn.colours < 256 || drawn.commonest > 0.5)
        state.SkipWithError(("the window shows no level: " + std::to_string(drawn.colours) +
                             " colours in " + std::to_string(picture.width) + " x " +
                             std::to_string(picture.height))
                                .c_str());
    // KORVANTA_FRAME_PICTURE=FILE.bmp keeps the window's last drawing, to look at.
    if (const char* keep = std::getenv("KORVANTA_FRAME_PICTURE")) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(picture.argb.data()), picture.width, picture.height, 32,
            picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s || SDL_SaveBMP(s, keep) != 0) state.SkipWithError("cannot keep the picture");
        SDL_FreeSurface(s);
    }
    state.counters["colours"] = double(drawn.colours);
    // Of the 12 ms a frame may take without a GPU.
    state.counters["of_12ms"] = spent.count() / double(state.iterations()) / 12.0;
}

} // namespace

BENCHMARK(StartLevelBench)->Name("StartLevel")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLogicBench)->Name("FrameLogic")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameRenderBench)->Name("FrameRender")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
