// The engine start: every shared engine object, the menus' sprites, a game brought back
// by a restart, and the screen of the state, behind a loading picture with a ten-step bar.
#pragma once

#include "engine/engine.h"

#include <string>
#include <vector>

class Program;

// The engine's init callback, once after every engine start.
void EngineInit(Program& p);
// The pictures the start shows first (the loading screen, the main menu), for the engine to
// decode while its window opens.
std::vector<std::string> FirstPictures();
// The engine's exit callback: ends the engine's loop.
void EngineExit(Program& p);

// A hidden sprite of the mesh file showing the picture, at scale (sx, sy).
Handle MakeImageSprite(const std::string& meshFile, const std::string& imageFile, float sx,
                       float sy);

// The loading bar shows texture `step` (1..10) of LoadingBarTextures.
void SetLoadingBarStep(Program& p, int step);
