// Sound effects of the hero and the world, silent while the player has sound effects off.
#pragma once

#include "engine/engine.h"

class World;

// Plays the sound from its start, once or, with loops -1, repeating until stopped.
void PlayEffect(World& P, Handle sound, int loops = 0);

// Starts a repeating sound unless it is already going.
void KeepEffectLooping(World& P, Handle sound);
