// Where a game's seed comes from (docs/players.md): a game number the score service issued
// to the player's key, one the game drew itself when it had none, or neither (a game of no
// player: tests, recordings made before players). The seed is derived from the number, the
// key and the service's signature, so a recording replays only under the key it was
// played with, and no seed is known before its number is issued. A daily game (docs/daily.md)
// is played on the day's seed, which the service gives with its number: everyone's is the
// same that day.
#pragma once

#include "core/game_number.h"

#include <cstdint>

// The seed of the game's levels: the first four bytes (little-endian) of SHA-256 over
// "korvanta seed 1\n", the key, G and T (eight bytes little-endian each) and S.
uint32_t GameSeedOf(const PlayerPublicKey& player, const GameNumber& number);
// The seed a game of a player must be played on: the day's for a daily game, else the
// number's.
uint32_t GameSeedOf(const GameOrigin& origin);

// "none", "issued", "offline" or "daily".
const char* OriginName(RunOrigin origin);
