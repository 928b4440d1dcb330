// What the window manager asks of the main form: close, minimize and maximize, the
// window coming back, and the program becoming active again. The engine reports them as
// window events; they are handled between frames, like the form's timers.
//
// SDL does not report a double click on the title bar. Most window managers maximize the
// window on it, which arrives here as maximize and does the same; where one does not,
// the double click does nothing.
#pragma once

#include "engine/context.h"

class Program;

// Close: during a game or its end the game is kept for the next start and the program ends;
// in the menus "Exit The Game?" with No selected. A copy waiting minimized to be brought back
// closes at once, leaving what it was to resume for the next start.
void CloseCommand(Program& p);
// Minimize: play pauses first (the window minimizes by itself).
void MinimizeCommand(Program& p);
// Maximize: a restart into the other display mode.
void MaximizeCommand(Program& p);

// The form activated: a copy that waits minimized starts its engine, with the menu track.
void FormActivate(Program& p);
// The program activated: a windowed game comes back from the task bar.
void ApplicationActivate(Program& p);

// SIGINT, SIGTERM or SIGHUP: the program ends in any state, keeping a game in progress for
// the next start, and a restart under way is called off.
void StopSignalCommand(Program& p);

void HandleWindowEvent(Program& p, engine::WindowEvent event);
// Takes a pending stop signal and the engine's pending window events and handles each.
void HandleWindowEvents(Program& p);
