// Verification: a run recording replayed by the rules alone, as korvanta-verify replays it,
// from the world's making to the verdict. The recordings are games the program plays on the
// busiest first levels of a few seeds (the most props, fires and terrorists): one where the
// hero stands firing until the terrorists have taken his three lives, one where he walks
// into the level firing and jumping. The counter x_real_time is how many times faster than
// it was played the game is verified (the recorded frames at 15 ms, over the time taken).
#include "app/form.h"
#include "app/program.h"
#include "core/keys.h"
#include "shell/engine_init.h"
#include "world/run_file.h"
#include "world/run_replay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Played {
    engine::ManualClock clock;
    std::unique_ptr<Program> P;

    explicit Played(uint32_t seed) {
        ProgramConfig config;
        config.assetRoot = KORVANTA_BUILD_DIR;
        config.saveRoot = std::filesystem::temp_directory_path() / "korvanta_verify_bench";
        std::filesystem::create_directories(config.saveRoot / "data");
        config.clock = &clock;
        config.seed = seed;
        P = std::make_unique<Program>(config);
        if (!FormCreate(*P)) std::abort();
        StartGameAtLaunch(*P);
        Frame();
    }

    void Frame() {
        clock.advance(kRunFrameMs);
        P->engine.frame();
        BetweenFrames(*P, P->FrameTick);
    }

    void Set(int key, bool down) {
        if (down)
            P->engine.keyDown(key);
        else
            P->engine.keyUp(key);
    }

    size_t Load() const {
        const TGame& g = P->Game;
        return g.Props.size() + g.Enemies.size() + g.Bonuses.size();
    }

    // Plays until the game is over or `frames` have gone, then leaves it; its recording.
    RunFile Play(bool walk, int frames) {
        P->engine.keyDown(scan::LCtrl);
        for (int i = 0; i < frames && P->GameState() != gsHeroDead; ++i) {
            if (walk) {
                const int phase = i % 34;
                Set(scan::Right, phase < 25);
                Set(scan::Up, phase >= 26 && phase < 30);
            }
            Frame();
        }
        if (P->GameState() == gsPlaying) {
            P->engine.keyDown(scan::Esc);
            Frame();
            P->engine.keyUp(scan::Esc);
            P->ExitMenuObj.Answer(dcYes);
        }
        return P->Run.Run();
    }
};

uint32_t BusiestSeed() {
    uint32_t best = 1;
    size_t bestLoad = 0;
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        Played p(seed);
        if (p.Load() > bestLoad) {
            bestLoad = p.Load();
            best = seed;
        }
    }
    return best;
}

const RunFile& Recording(bool walk) {
    static const uint32_t seed = BusiestSeed();
    static const RunFile standing = Played(seed).Play(false, 40000);
    static const RunFile walking = Played(seed).Play(true, 40000);
    return walk ? walking : standing;
}

void VerifyBench(benchmark::State& state) {
    const RunFile& run = Recording(state.range(0) == 1);
    RunVerdict verdict;
    for (auto _ : state) {
        World world(ReplayWorldConfig(run));
        RunReplay replay(world, run);
        verdict = replay.Run();
    }
    if (verdict.kind != RunVerdict::Verified) state.SkipWithError(verdict.Text().c_str());
    state.counters["frames"] = run.frames;
    state.counters["kilobytes"] = EncodeRunFile(run).size() / 1024.0;
    state.counters["x_real_time"] =
        benchmark::Counter(double(run.frames) * kRunFrameMs / 1000.0 * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(VerifyBench)->Name("VerifyStanding")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyBench)->Name("VerifyWalking")->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
