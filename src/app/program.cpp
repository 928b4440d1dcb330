/*
 * Maps the program's configuration onto the nested one its Shell base is built from.
 */
#include "app/program.h"

namespace {

ScreensConfig screensConfig(const ProgramConfig& c) {
    ScreensConfig s;
    s.world.engine.backend = c.backend;
    s.world.engine.assetRoot = c.assetRoot;
    s.world.engine.clock = c.clock;
    s.world.engine.fullscreen = c.fullscreen;
    s.world.engine.vsync = c.vsync;
    s.world.saveRoot = c.saveRoot;
    s.world.files = c.files;
    s.world.seed = c.seed;
    s.world.draws = c.draws;
    s.scoreService = c.scoreService;
    s.desktop = c.desktop;
    s.windowedOverride = c.windowedOverride;
    s.playerGames = c.playerGames;
    return s;
}

} // namespace

// The base is initialised before config, so screensConfig reads cfg while it is still whole; the
// move comes after.
Program::Program(ProgramConfig cfg) : Shell(screensConfig(cfg)), config(std::move(cfg)) {}

Program::~Program() = default;
