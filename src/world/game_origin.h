// Where a game's seed comes from (docs/players.md): a game number the score service issued
// to the player's key, one the game drew itself when it had none, or neither (a game of no
// player: tests, recordings made before players). The seed is derived from the number, the
// key and the service's signature, so a recording replays only under the key it was
// played with, and no seed is known before its number is issued.
#pragma once

#include <array>
#include <cstdint>

enum class RunOrigin : uint8_t { None = 0, Issued = 1, Offline = 2 };

using PlayerPublicKey = std::array<uint8_t, 32>;
using ServiceSignature = std::array<uint8_t, 64>;

// A game number as the service issued it (or the game drew it).
struct GameNumber {
    uint64_t number = 0;        // G
    uint64_t issued = 0;        // T: Unix seconds, the service's clock
    ServiceSignature service{}; // S: the service's signature of the number; zeros offline
    bool operator==(const GameNumber&) const = default;
};

struct GameOrigin {
    RunOrigin origin = RunOrigin::None;
    PlayerPublicKey player{}; // pk
    GameNumber number;
    bool operator==(const GameOrigin&) const = default;
};

// The seed of the game's levels: the first four bytes (little-endian) of SHA-256 over
// "korvanta seed 1\n", the key, G and T (eight bytes little-endian each) and S.
uint32_t GameSeedOf(const PlayerPublicKey& player, const GameNumber& number);

// "none", "issued" or "offline".
const char* OriginName(RunOrigin origin);
