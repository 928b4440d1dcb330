// One complete program instance: the engine, the game's global state, the world and the
// screens. Nothing of it is global, so a test can build a fresh one.
#pragma once

#include "app/settings.h"
#include "core/game_state.h"
#include "core/random.h"
#include "core/shell_assets.h"
#include "engine/context.h"
#include "world/game.h"

#include <cstdint>
#include <filesystem>

struct ProgramConfig {
    engine::Backend backend = engine::Backend::Headless;
    std::filesystem::path assetRoot;  // data/ and sound/ to read
    std::filesystem::path saveRoot;   // where data/*.dat are written; assetRoot when empty
    engine::Clock* clock = nullptr;   // not owned; real time when null
    uint32_t seed = 1;
};

class Program {
public:
    explicit Program(ProgramConfig config);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ProgramConfig config;
    engine::Engine engine;

private:
    engine::EngineBinding binding_;

public:
    uint8_t GameState = 0;
    uint8_t InMenus = 1;
    uint8_t SoundSuspended = 0, SavedSoundOn = 0, SavedMusicOn = 0;
    TSettings Settings, OptSettings;
    TRestartRecord RestartRecord;
    ShellAssets Shell;
    TRandom Rng;
    TGame Game;

    // A path under the save root for files the game writes (settings, records, saves).
    std::filesystem::path SavePath(const std::string& relative) const;
};
