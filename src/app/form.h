// The main form: its creation, the engine start, music, interrupts and the seven timers
// (the operations the game below asks of it are declared in core/shell.h).
#pragma once

#include "core/shell.h"

#include <cstdint>
#include <string>

class Program;

// Seeds the generator, reads the start-up files, sets the state and starts the engine in
// the current display mode, or, for a copy restarted to hide the game, minimized and
// waiting for the player; then opens a page the restart asked for. False when the engine
// could not be started.
bool FormCreate(Program& p);

// Opens the engine with the form's callbacks (EngineInit, EngineRun, EngineExit); a
// running engine is closed first, so this also restarts it.
bool StartEngine(Program& p);
// The engine in the display mode of the settings: the system pointer placed in the middle
// of the picture and hidden.
bool StartEngineInCurrentMode(Program& p);

// Handles the window's pending commands, then fires every enabled timer whose interval
// has passed by `now`; called between frames.
void RunTimers(Program& p, uint32_t now);

void Timer1Timer(Program& p);
void Timer2Timer(Program& p);
void Timer3Timer(Program& p);
void Timer4Timer(Program& p);
void Timer5Timer(Program& p);
void Timer6Timer(Program& p);
void Timer7Timer(Program& p);
