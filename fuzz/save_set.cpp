// The whole saved game restored into a real program on the headless engine, which then
// plays a few frames of it: whatever the files hold, nothing may read out of bounds, leak
// or divide by zero, and a set that is refused leaves the world as it was.
#include "save_input.h"

#include "app/form.h"
#include "core/program.h"
#include "menus/score_screens.h"
#include "world/level.h"
#include "world/savegame.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

struct World {
    engine::ManualClock clock;
    std::unique_ptr<Program> program;
    std::filesystem::path saveRoot;

    World() {
        saveRoot = std::filesystem::temp_directory_path() /
                   ("korvanta_fuzz_save_set_" + std::to_string(::getpid()));
        std::filesystem::create_directories(saveRoot / "data");
        ProgramConfig config;
        config.assetRoot = KORVANTA_BUILD_DIR;
        config.saveRoot = saveRoot;
        config.clock = &clock;
        program = std::make_unique<Program>(config);
        Program& P = *program;
        InstallScoreScreens(P);
        InstallLevels(P);
        InstallSaveGame(P);
        if (!FormCreate(P)) std::abort();
        Frame();
        P.MainMenuObj.ChooseStart();
        Frame();
        if (P.GameState() != gsPlaying) std::abort();
    }

    ~World() {
        program.reset();
        std::error_code ec;
        std::filesystem::remove_all(saveRoot, ec);
    }

    void Frame() {
        clock.advance(15);
        program->engine.frame();
        RunTimers(*program, program->FrameTick);
    }
};

World* world = nullptr;

} // namespace

// The program is built once, before the clock of the first input starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static World made;
    world = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Program& P = *world->program;
    P.Game.ClearLevel();
    const int spritesBefore = P.engine.spriteCount();
    if (LoadGameFrom(P, UnpackSaveFiles({data, size}))) {
        ChangeState(P, gsPlaying);
        P.InMenus = 0;
        for (int i = 0; i < 3; ++i) world->Frame();
        P.Game.ClearLevel();
    } else if (P.engine.spriteCount() != spritesBefore) {
        std::abort(); // a refused game built part of a world
    }
    return 0;
}
