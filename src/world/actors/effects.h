// Sound effects of the hero and the world, told to whoever presents it (world/events.h).
#pragma once

#include "world/events.h"

class World;

void PlaySound(World& P, WorldSound sound);
// Starts the sound going round unless it goes already.
void LoopSound(World& P, WorldSound sound);
void StopSound(World& P, WorldSound sound);
