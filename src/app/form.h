// The main form: its creation and the engine start, and what it does between two frames.
#pragma once

#include <cstdint>

class Program;

// Seeds the generator, reads the start-up files, sets the state and starts the engine in
// the current display mode, or, for a copy restarted to hide the game, minimized and
// waiting for the player; then opens a page the restart asked for. False when the engine
// could not be started or the program was put together with a state left out.
bool FormCreate(Program& p);

// Opens the engine with the form's callbacks (EngineInit, EngineRun, EngineExit); a
// running engine is closed first, so this also restarts it.
bool StartEngine(Program& p);
// The engine in the display mode of the settings: the system pointer placed in the middle
// of the picture and hidden.
bool StartEngineInCurrentMode(Program& p);

// Between two frames: the window's pending commands, then every enabled timer whose
// interval has passed by `now`.
void BetweenFrames(Program& p, uint32_t now);
