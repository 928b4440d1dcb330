// The state table: one row per game state, everything the shell does in it. The frame
// draws the row's screen, the keyboard handler calls its keys after the keys of every
// state, the mouse handlers its hover and click, the door (ChangeState) shows its layers
// and runs its enter step, the engine start shows its layers and runs its restore step,
// and the window's close command asks its close action. Adding a state, or changing what
// one does, means editing its row and its handlers.
#pragma once

#include <cstdint>
#include <string>

class Shell;

// What a window close command does in the state.
enum class CloseAction : uint8_t {
    AskToExit,   // "Exit The Game?" with No selected
    KeepAndQuit, // a game or its end is on: kept for the next start, the program ends
    Ignore,      // the question is already asked
};

using StateStep = void (*)(Shell&);
using PointerStep = void (*)(Shell&, double x, double y);
using EnterStep = void (*)(Shell&, uint8_t from);

// Every step is set; a state that does nothing at a step says so with a handler that does
// nothing.
struct StateRow {
    uint8_t state;
    uint16_t layers;   // what is on screen (shell/layers.h)
    StateStep draw;    // the state's screen, drawn every frame
    StateStep keys;    // its keys, after the keys of every state
    PointerStep hover; // the pointer moved over the screen
    PointerStep click; // the first button went down
    EnterStep enter;   // the door came in from another state; its layers are on screen
    StateStep restore; // the engine started in the state; its layers are on screen
    CloseAction close; // the window's close command
};

// The row of a state; a value outside the table gets a row that does nothing.
const StateRow& StateRowOf(uint8_t state);

// Names the first state without a row or a row with a step left out ("the state help has
// no draw step"), or empty when the table is complete; the form refuses to start on it.
std::string IncompleteStateTable();
