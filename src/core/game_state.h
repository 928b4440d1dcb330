// The game's states: one byte that the screens, the timers and the online client read, and
// that changes only through the shell's one door. What each state does is one row of the
// shell's state table (shell/state_table.cpp).
#pragma once

#include <cstdint>
#include <vector>

enum : uint8_t {
    gsPlaying = 2,
    gsMainMenu = 3,
    gsOptions = 4,
    gsHelp = 6,
    gsOptionsCountryEdit = 7,
    gsOptionsKeyWait = 8,
    gsConfirmExitGame = 9,
    gsHighScores = 10,
    gsConfirmClearScores = 11,
    gsPaused = 12,
    gsLevelIntro = 13,
    gsConfirmExitToMenu = 14,
    gsLevelStart = 15,
    gsEntryForm = 17,
    gsEntryName = 18,
    gsEntryCountry = 19,
    gsHeroDead = 21,
    gsConfirmSendResult = 22,
    gsGameOver = 23,
    gsSending = 24,
    gsConnectFailed = 25,
    gsControls = 26,        // the play keys beside the main menu, reached from the options
    gsControlsKeyWait = 27, // the Controls screen, waiting for the key of the selected column
    gsNameTaken = 28,       // the service refused the result's name: another is typed
    gsStartChoice = 29,     // after START: a game, or the daily run
    gsDailyWait = 30,       // the daily game is asked of the score service
    gsWorldScores = 31,     // the high-score screen's world view beside the main menu
    gsWatchingRun = 32,     // a run of the world view played in the watch mode
};

// What a state's frame does besides its own screen, and how a restart treats it.
enum StateFlag : uint32_t {
    kHeroSounds = 1,         // the hero's walk and weapon sounds may go on
    kRailway = 2,            // the railway noise may go on
    kCursorStill = 4,        // the cursor does not animate
    kWorldOnScreen = 8,      // fires burn
    kMainMenuOnScreen = 16,  // the main menu's highlights fade
    kDispatchPrints = 32,    // every text of the frame is printed by the dispatch itself
    kInGame = 64,            // a game is in progress: saved before a restart, read back after
    kMenus = 128,            // a screen of the menus: coming here from a game ends the game
    kGameEnd = 256,          // the finished game's end, from the death wait until its result
                             // is stored or given up: a restart keeps the result
    kWorldBehind = 512,      // a dialog or the entry form stands over the world: its moving
                             // sprites go behind them
    kWorldMoves = 1024,      // every frame moves the world on
    kLevelCaption = 2048,    // the coming level's caption is printed
    kBuildsLevel = 4096,     // the frame builds the coming level
    kPauseCaption = 8192,    // "P A U S E" is printed over the world
    kPlayKeys = 16384,       // the pad's buttons stand for the play keys, not the menus'
    kMainMenuAtRest = 32768, // the screen beside the main menu has the focus: no item of
                             // the main menu is lit
    kHudLines = 65536,       // the HUD's score and level lines are printed
};

// The values above; a restart record naming anything else is damaged.
bool KnownState(uint8_t state);
// Every value above, in the order of the table.
std::vector<uint8_t> AllStates();
// "main menu"; "unknown" for a value no state has.
const char* StateName(uint8_t state);
// A flag of the state; none for a value no state has.
bool HasStateFlag(uint8_t state, StateFlag flag);
// A game is in progress: saved before a restart, restored after.
inline bool InGameStates(uint8_t state) {
    return HasStateFlag(state, kInGame);
}
