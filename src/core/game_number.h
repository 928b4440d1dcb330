// The game's side of docs/players.md in plain values: a player's public key, a game
// number as the score service issued it (or the game drew it itself), and where a game's
// seed came from (a daily game's, docs/daily.md: the day's seed the service gave with it).
#pragma once

#include <array>
#include <cstdint>

enum class RunOrigin : uint8_t { None = 0, Issued = 1, Offline = 2, Daily = 3 };

using PlayerPublicKey = std::array<uint8_t, 32>;
using ServiceSignature = std::array<uint8_t, 64>;

struct GameNumber {
    uint64_t number = 0;        // G
    uint64_t issued = 0;        // T: Unix seconds, the service's clock
    ServiceSignature service{}; // S: the service's signature of the number; zeros offline
    bool operator==(const GameNumber&) const = default;
};

// The service's day, "YYYY-MM-DD" (UTC).
using DailyDate = std::array<char, 10>;

// No player (origin None), or the player's key and the game's number.
struct GameOrigin {
    RunOrigin origin = RunOrigin::None;
    PlayerPublicKey player{}; // pk
    GameNumber number;
    // A daily game's day and the day's seed (origin Daily only).
    DailyDate day{};
    uint32_t dailySeed = 0;
    bool operator==(const GameOrigin&) const = default;
};
