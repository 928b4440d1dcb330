// What the screens work on: the world below them, the menus and score screens with what
// they keep between frames, the table of results and the online client, and the two things
// only the shell above them can do, which it hands over as it makes them (ShellDoor): the
// one door through which the state changes, and the interrupts that stop the engine.
#pragma once

#include "core/desktop.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "menus/controls_menu.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/main_menu.h"
#include "menus/main_menu_highlights.h"
#include "menus/opt_menu.h"
#include "menus/record_input_menu.h"
#include "menus/records_menu.h"
#include "menus/start_choice.h"
#include "menus/world_scores.h"
#include "scores/high_scores.h"
#include "scores/score_client.h"
#include "view/stage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct ScreensConfig {
    StageConfig world;
    // The score service's address (scheme, host, port).
    std::string scoreService;
    Desktop* desktop = nullptr; // not owned; the real desktop when null
    // The display mode for this run only (1 window, 0 full screen); the settings file
    // keeps its own value unless the player changes the mode.
    std::optional<uint8_t> windowedOverride;
    // Games of the player (menus/player_games.h); a program of games of no player (a fixed
    // seed, the tests) has no key and asks for no game numbers.
    bool playerGames = false;
};

// What only the shell can do for the screens.
class ShellDoor {
  public:
    // The door through which the state changes: what the state left and the state entered
    // do on the way runs there (the shell's state table).
    virtual void EnterState(uint8_t next) = 0;
    // Kind 1 hide in full screen, 2 display-mode change, 3 quit, 4 open a web page from full
    // screen: the engine stops and the form closes 100 ms later.
    virtual void StopForInterrupt(int kind) = 0;

  protected:
    ~ShellDoor() = default;
};

class Screens : public Stage {
  public:
    // `door` is kept, and first used once the screens are made.
    Screens(const ScreensConfig& config, ShellDoor& door);
    ~Screens();

    // The state byte: read here, changed only through ChangeState.
    uint8_t GameState() const { return state_; }
    void ChangeState(uint8_t next) { door_.EnterState(next); }
    void Interrupt(int kind) { door_.StopForInterrupt(kind); }

    uint8_t InMenus = 1;
    // The options' working copy of the settings.
    TSettings OptSettings;
    TRestartRecord RestartRecord;
    // While the hide key keeps the game silent: the player's own sound settings, and
    // whether the window really went down (its state, not the request).
    uint8_t SoundSuspended = 0, SavedSoundOn = 0, SavedMusicOn = 0, SelfMinimizeSeen = 0;
    // Windowed as read from the settings file, written back in its place while the
    // display mode is the one forced for this run.
    uint8_t StoredWindowed = 1;
    const std::optional<uint8_t> WindowedOverride;

    MainMenuHighlights MainMenu;
    // The menu screens (their sprites are made at every engine start).
    TMainMenu MainMenuObj{*this};
    THelpMenu HelpMenuObj{*this};
    TExitMenu ExitMenuObj{*this};
    TOptMenu OptMenuObj{*this};
    TRecordsMenu RecordsMenuObj{*this};
    TRecordInputMenu RecordInputMenuObj{*this};
    TControlsMenu ControlsMenuObj{*this};
    TStartChoice StartChoiceObj{*this};
    TWorldScoresMenu WorldScoresObj{*this};
    // The recording the world view fetched, while the game plays it.
    std::optional<RunFile> WatchedRun;
    // The local high-score table and the place in it whose entry is being typed (0 when
    // none).
    THighScoreTable HighScores = DefaultHighScores();
    int32_t EntryPosition = 0;
    // The finished game's result came back from data/result.dat after a restart: no world
    // comes back with it, and its screens stand on the menu background.
    uint8_t ResultWithoutWorld = 0;
    // A line under the menus' screens about a result: that it was sent, or that the table
    // could not be saved. Until the tick given, or until replaced when it is 0.
    struct MenuNotice {
        std::string text;
        bool warning = false;
        uint32_t until = 0;
    };
    MenuNotice Notice;
    // A web page being opened for the player, until its opener is seen to work or to fail:
    // the opener's exit status once it has ended (-1 while it runs), the tick it started
    // at, and whether the window goes down once it works.
    struct PageOpening {
        std::shared_ptr<std::atomic<int>> status;
        uint32_t since = 0;
        bool goDown = false;
    };
    std::optional<PageOpening> Opening;
    // The last send was refused by the service (the dialog after it says so).
    bool SendRefused = false;
    // Why the service refused the result's name, shown while another is typed.
    std::string NameRefusal;
    // The submission a restart broke off, to be sent again as it was.
    std::optional<scores::EncodedSubmission> PendingSubmission;
    const std::string ScoreService;
    // Sends a result to the score service on its own thread; stopped when the program ends.
    scores::ScoreClient OnlineClient{{ScoreService, {}}};
    // The player's key pair, and the game number on hand (menus/player_games.h).
    const bool PlayerGames;
    std::optional<scores::PlayerKey> Player;
    std::optional<scores::KeptNumber> KeptNumber;
    // The daily run (menus/daily_run.h): the daily game kept, whether the game about to
    // begin is it, why the last one asked for did not come; and, for a daily run asked for
    // on the command line, that no daily game ends the program, and why none came.
    std::optional<scores::KeptDaily> DailyGame;
    bool DailyChosen = false;
    std::string DailyRefusal;
    bool DailyLaunch = false;
    std::string DailyFailure;

    // What web pages and other programs are opened with.
    Desktop& Desk() const { return desktop_ ? *desktop_ : RealDesktop(); }

  protected:
    // For the shell's door and the state the program starts in, alone.
    void SetState(uint8_t state) { state_ = state; }

  private:
    uint8_t state_ = 0;
    ShellDoor& door_;
    Desktop* desktop_;
};
