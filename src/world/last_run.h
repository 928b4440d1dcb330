// The recording of the last game that ended, in data/last.krun: it goes with that game's
// result to the score service, across a restart taken before the result was sent, and the
// player can watch it (korvanta --watch).
#pragma once

#include <cstdint>

class World;

constexpr const char* kLastRunFile = "data/last.krun";

// Writes the world's ended recording. False (with a line on standard error) when it could
// not be written; nothing is written for a game that went unrecorded.
bool WriteLastRun(World& P);
// Takes the last ended recording back into the world's recorder when it is the one of a
// game that ended with `score`. False when there is none, or it is another game's.
bool ReadLastRun(World& P, int32_t score);
