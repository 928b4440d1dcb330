// The engine start: every shared engine object, the menus' sprites, a game brought back
// by a restart, and the screen of the state, behind a loading picture with a ten-step bar.
#pragma once

#include "engine/engine.h"

#include <cstdint>
#include <string>
#include <vector>

class Shell;

// The engine's init callback, once after every engine start.
void EngineInit(Shell& p);
// The pictures the start shows first (the loading screen, the main menu), for the engine to
// decode while its window opens.
std::vector<std::string> FirstPictures();
// The engine's exit callback: ends the engine's loop.
void EngineExit(Shell& p);

// A new game begins as soon as the engine has started, as the main menu's Start begins one.
// Nothing when the program resumes something other than the main menu. The game begins at
// `firstLevel` (a testing aid for reaching later levels at once).
void StartGameAtLaunch(Shell& p, int32_t firstLevel = 1);
// The daily run begins as soon as the engine has started, as START's DAILY begins it; when
// the score service gives no daily game, the program ends, and DailyFailure says why.
// Nothing when the program resumes something other than the main menu.
void StartDailyRunAtLaunch(Shell& p);
