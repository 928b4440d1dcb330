// Sound effects of the hero and the world. The world's own sounds are told to the
// presentation (world/events.h); an object's own sound it holds plays at once, silent while
// the player has sound effects off.
#pragma once

#include "engine/engine.h"
#include "world/events.h"

class World;

void PlaySound(World& P, WorldSound sound);
// Starts the sound going round unless it goes already.
void LoopSound(World& P, WorldSound sound);
void StopSound(World& P, WorldSound sound);

// Plays the sound from its start, once or, with loops -1, repeating until stopped.
void PlayEffect(World& P, Handle sound, int loops = 0);
