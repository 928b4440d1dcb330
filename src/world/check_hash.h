// The check hash of the game's state as the rules see it: the counters, the scenery, the
// props, the terrorists, the hero, the bonuses and the random draws' counts. The run
// recording holds one every few seconds of play, so a replay that goes another way is
// caught near the frame where it does.
#pragma once

#include <cstdint>

class World;

uint64_t WorldCheckHash(World& P);
