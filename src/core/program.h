// One complete program instance: the engine, the game's global state, the world and the
// screens. Nothing of it is global, so a test can build a fresh one.
#pragma once

#include "core/controls.h"
#include "core/files.h"
#include "core/form_state.h"
#include "core/game_state.h"
#include "core/main_menu_highlights.h"
#include "core/mouse.h"
#include "core/random.h"
#include "core/seams.h"
#include "core/settings.h"
#include "core/shared_assets.h"
#include "engine/context.h"
#include "menus/controls_menu.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "menus/web_links.h"
#include "scores/high_scores.h"
#include "scores/score_client.h"
#include "world/game.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct ProgramConfig {
    engine::Backend backend = engine::Backend::Headless;
    std::filesystem::path assetRoot; // data/ and sound/ to read
    std::filesystem::path saveRoot;  // where data/*.dat are written; assetRoot when empty
    engine::Clock* clock = nullptr;  // not owned; real time when null
    FileOps* files = nullptr;        // not owned; the real file system when null
    uint32_t seed = 1;
    bool fullscreen = false; // the display mode the engine opens in
    // The display mode for this run only (1 window, 0 full screen); the settings file
    // keeps its own value unless the player changes the mode.
    std::optional<uint8_t> windowedOverride;
    // The score service's address (scheme, host, port), the build's unless overridden.
    std::string scoreService = kScoreServiceUrl;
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
    // The state byte: read here, changed only through ChangeState.
    uint8_t GameState() const { return state_; }
    uint8_t InMenus = 1;
    uint8_t SoundSuspended = 0, SavedSoundOn = 0, SavedMusicOn = 0;
    // The window really went down after the game hid itself (its state, not the request).
    uint8_t SelfMinimizeSeen = 0;
    // The state whose screen the last frame drew: its texts go when the state changes.
    uint8_t DrawnState = 0;
    TSettings Settings, OptSettings;
    TRestartRecord RestartRecord;
    // The play keys and loudness levels (data/controls.dat).
    TControls Controls = DefaultControls();
    // Windowed as read from the settings file, written back in its place while the
    // display mode is the one forced for this run.
    uint8_t StoredWindowed = 1;
    SharedAssets Assets;
    MainMenuHighlights MainMenu;
    FormState Form;
    // The level code and the high scores, put in where the program is assembled.
    WorldSeam World;
    ScoreSeam Scores;
    TRandom Rng;
    TGame Game;
    // The menu screens (their sprites are made at every engine start) and what the
    // mouse handlers remember between frames.
    TMainMenu MainMenuObj{*this};
    THelpMenu HelpMenuObj{*this};
    TExitMenu ExitMenuObj{*this};
    TOptMenu OptMenuObj{*this};
    TRecordsMenu RecordsMenuObj{*this};
    TRecordInputMenu RecordInputMenuObj{*this};
    TControlsMenu ControlsMenuObj{*this};
    // The local high-score table and the place in it whose entry is being typed (0 when
    // none).
    THighScoreTable HighScores = DefaultHighScores();
    int32_t EntryPosition = 0;
    // The finished game's result came back from data/result.dat after a restart: no world
    // comes back with it, and its screens stand on the menu background.
    uint8_t ResultWithoutWorld = 0;
    // Sends a result to the score service on its own thread; stopped when the program ends.
    scores::ScoreClient OnlineClient{{config.scoreService, {}}};
    PointerState Pointer;

    // Frames run so far by EngineRun, and the tick count at the start of the last one;
    // the form's timers count from frame ticks so that a replay fires them in the same
    // frames as the recorded run.
    uint64_t Frames = 0;
    uint32_t FrameTick = 0;
    // Called at the start of every frame, before the input handlers (input recording).
    std::function<void()> FrameObserver;

    // A path under the save root for files the game writes (settings, records, saves).
    std::filesystem::path SavePath(const std::string& relative) const;
    // What the game's own files are written through.
    FileOps& Files() const { return config.files ? *config.files : RealFiles(); }

  private:
    friend void ChangeState(Program& p, uint8_t next);
    uint8_t state_ = 0;
};

// The one door through which the state changes.
void ChangeState(Program& p, uint8_t next);
