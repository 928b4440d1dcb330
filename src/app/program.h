// One complete program instance, put together where everything is known: the world, the
// screens and the shell below, and what the command line chose for this run. Nothing of it
// is global, so a test can build a fresh one.
#pragma once

#include "core/desktop.h"
#include "core/files.h"
#include "core/input_recording.h"
#include "engine/context.h"
#include "menus/web_links.h"
#include "shell/shell.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct ProgramConfig {
    engine::Backend backend = engine::Backend::Headless;
    std::filesystem::path assetRoot; // data/ and sound/ to read
    std::filesystem::path saveRoot;  // where data/*.dat are written; assetRoot when empty
    engine::Clock* clock = nullptr;  // not owned; real time when null
    FileOps* files = nullptr;        // not owned; the real file system when null
    Desktop* desktop = nullptr;      // not owned; the real desktop when null
    uint32_t seed = 1;
    DrawSource* draws = nullptr; // not owned; the generator seeded with `seed` when null
    bool fullscreen = false;     // the display mode the engine opens in
    bool vsync = true;           // a shown frame waits for the display (a benchmark's does not)
    // The display mode for this run only (1 window, 0 full screen); the settings file
    // keeps its own value unless the player changes the mode.
    std::optional<uint8_t> windowedOverride;
    // The score service's address (scheme, host, port), the build's unless overridden.
    std::string scoreService = kScoreServiceUrl;
    // Games of the player, with a key and game numbers (menus/player_games.h); a program
    // given a fixed seed plays games of no player.
    bool playerGames = false;
};

class Program final : public Shell {
  public:
    explicit Program(ProgramConfig config);
    ~Program();

    const ProgramConfig config;
    // The keys and the pointer of every frame, written down for --record.
    std::optional<InputRecorder> Recorder;
};
