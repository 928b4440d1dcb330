// Sound effects of the hero and the world, silent while the player has sound effects off.
#pragma once

#include "engine/engine.h"

class Program;

// Plays the sound from its start, once or, with loops -1, repeating until stopped.
void PlayEffect(Program& P, Handle sound, int loops = 0);

// Starts a repeating sound unless it is already going.
void KeepEffectLooping(Program& P, Handle sound);
