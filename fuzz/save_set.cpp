// The whole saved game restored into the game's rules alone, which then play a few frames
// of it: whatever the files hold, nothing may read out of bounds,
// leak or divide by zero, and a set that is refused leaves the world as it was.
#include "save_input.h"

#include "world/level.h"
#include "world/savegame.h"
#include "world/world.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

struct Played {
    uint32_t now = 0;
    std::unique_ptr<World> world;
    std::filesystem::path saveRoot;

    Played() {
        saveRoot = std::filesystem::temp_directory_path() /
                   ("korvanta_fuzz_save_set_" + std::to_string(::getpid()));
        std::filesystem::create_directories(saveRoot / "data");
        WorldConfig config;
        config.saveRoot = saveRoot;
        world = std::make_unique<World>(config);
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
    if (LoadGameFrom(W, UnpackSaveFiles({data, size}), false, played->now)) {
        for (int i = 0; i < 3; ++i) {
            played->now += 15;
            if (UpdateWorld(W, played->now, 0) != WorldOutcome::Playing) break;
        }
        W.Game.ClearLevel();
    } else {
        const TGame& G = W.Game;
        if (!G.Buildings.empty() || !G.Wagons.empty() || !G.Props.empty() || !G.Enemies.empty() ||
            !G.Bonuses.empty())
            std::abort(); // a refused game built part of a world
    }
    return 0;
}
