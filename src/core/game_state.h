// The game's states: one byte that every screen, the hero, the timers and the online
// client read and change. What each state does is one row of the state table (its rows
// are in core/game_states.cpp, beside these names).
#pragma once

#include <cstdint>
#include <string>

class Program;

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
};

// What a state's frame does besides its own screen, and how a restart treats it.
enum StateFlag : uint16_t {
    kHeroSounds = 1,            // the hero's walk and weapon sounds may go on
    kRailway = 2,               // the railway noise may go on
    kCursorStill = 4,           // the cursor does not animate
    kWorldOnScreen = 8,         // fires burn and the HUD lines are printed
    kMainMenuOnScreen = 16,     // the main menu's highlights fade
    kDispatchPrints = 32,       // every text of the frame is printed by the dispatch itself
    kInGame = 64,               // a game is in progress: saved before a restart, read back after
    kCursorHiddenAtStart = 128, // the engine start leaves the cursor hidden (play, its waits and
                                // the game-over picture's)
    kGameEnd = 256,             // the finished game's end, from the death wait until its result
                                // is stored or given up: a restart keeps the result
};

// What a window close command does in the state.
enum class CloseAction : uint8_t {
    AskToExit, // "Exit The Game?" with No selected
    Ignore,    // a game or its end is on screen, or the question is already asked
};

using StateStep = void (*)(Program&);
using PointerStep = void (*)(Program&, double x, double y);

// Everything one state does. Every step is set; a state that does nothing at a step says
// so with a handler that does nothing.
struct StateRow {
    uint8_t state;
    const char* name;
    uint16_t flags;
    StateStep draw;    // the state's screen, drawn every frame
    StateStep keys;    // its keys, after the keys of every state
    PointerStep hover; // the pointer moved over the screen
    PointerStep click; // the first button went down
    StateStep restore; // what the engine start shows when the program starts in the state
    CloseAction close; // the window's close command
};

// The row of a state; a value outside the table gets a row that does nothing.
const StateRow& StateRowOf(uint8_t state);

// Names the first row with a step left out ("the state help has no draw step"), or
// empty when the table is complete; the form refuses to start on it.
std::string IncompleteStateRow();

inline bool HasFlag(uint8_t state, StateFlag flag) {
    return (StateRowOf(state).flags & flag) != 0;
}

// States in which a game is in progress (saved before a restart, restored after).
inline bool InGameStates(uint8_t state) {
    return HasFlag(state, kInGame);
}

// The values above; a restart record naming anything else is damaged.
bool KnownState(uint8_t state);
