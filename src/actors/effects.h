// Sound effects of the world's objects, silent while the player has sound effects off.
#pragma once

#include "engine/engine.h"

class Program;

// Plays the sound once from its start.
void PlayEffect(Program& P, Handle sound);
