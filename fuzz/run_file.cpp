// A run recording as the score service's verifier reads it: the file's reader, then the
// replay of what it read on a world of its own, cut to a few thousand frames so each input
// stays quick. Whatever the bytes, nothing may read out of bounds, leak or divide by zero,
// and every recording ends in a verdict.
#include "world/run_file.h"
#include "world/image_cache.h"
#include "world/run_replay.h"
#include "world/world.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunFileRead read = DecodeRunFile({data, size});
    if (!read.run) {
        if (read.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    RunFile& run = *read.run;
    run.frames = std::min<uint32_t>(run.frames, 3000);
    // The file's own version, so the replay runs rather than stopping at the first check.
    run.version = KORVANTA_VERSION;
    engine::ManualClock clock;
    WorldConfig config;
    config.engine.assetRoot = KORVANTA_BUILD_DIR;
    config.engine.clock = &clock;
    config.saveRoot = std::filesystem::temp_directory_path() / "korvanta_fuzz_run_unused";
    config.seed = run.seed;
    World world(config);
    PrepareWorld(world);
    RunReplay replay(world, run);
    const RunVerdict verdict = replay.Run();
    if (!replay.Ended() || verdict.Text().empty()) std::abort();
    return 0;
}
