// The whole saved game restored into the game's rules alone on the headless engine, which
// then plays a few frames of it: whatever the files hold, nothing may read out of bounds,
// leak or divide by zero, and a set that is refused leaves the world as it was.
#include "save_input.h"

#include "world/image_cache.h"
#include "world/level.h"
#include "world/savegame.h"
#include "world/world.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

struct Played {
    engine::ManualClock clock;
    std::unique_ptr<World> world;
    std::filesystem::path saveRoot;

    Played() {
        saveRoot = std::filesystem::temp_directory_path() /
                   ("korvanta_fuzz_save_set_" + std::to_string(::getpid()));
        std::filesystem::create_directories(saveRoot / "data");
        WorldConfig config;
        config.engine.assetRoot = KORVANTA_BUILD_DIR;
        config.engine.clock = &clock;
        config.saveRoot = saveRoot;
        world = std::make_unique<World>(config);
        PrepareWorld(*world);
        world->Game.SetUpWorld();
    }

    ~Played() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(saveRoot, ec);
    }
};

Played* played = nullptr;

} // namespace

// The world is built once, before the clock of the first input starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Played made;
    played = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& W = *played->world;
    W.Game.ClearLevel();
    const int spritesBefore = W.engine.spriteCount();
    if (LoadGameFrom(W, UnpackSaveFiles({data, size}), false)) {
        for (int i = 0; i < 3; ++i) {
            played->clock.advance(15);
            if (UpdateWorld(W, played->clock.nowMs(), 0) != WorldOutcome::Playing) break;
        }
        W.Game.ClearLevel();
    } else if (W.engine.spriteCount() != spritesBefore) {
        std::abort(); // a refused game built part of a world
    }
    return 0;
}
