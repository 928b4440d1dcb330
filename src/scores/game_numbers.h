// Game numbers (docs/players.md): asked of the score service for the player's key ahead of
// the game that takes them, and the one on hand kept in data/game.num so that a start never
// waits on the network. The file: "KGNM", a format byte (1), the key the number was issued
// to (32 bytes), G and T (64 bits little-endian each) and the service's signature S (64
// bytes); 117 bytes.
//
// A daily game (docs/daily.md) is a number issued with the day and the day's seed, asked
// for when the player chooses the daily run. Its attempt is spent when it is issued, so the
// number is kept in data/daily.num as soon as it comes, and the file stays with the game it
// began (for the HUD's word after a restart): "KDLY", a format byte (1), whether its game
// has begun (a byte), the key (32 bytes), G, T (64 bits each), S (64 bytes), the day
// ("YYYY-MM-DD", 10 bytes), the seed (32 bits) and the attempt (a byte, 1 ranked, 0
// practice); 133 bytes.
#pragma once

#include "core/game_number.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scores {

constexpr const char* kGameNumberFile = "data/game.num";
constexpr size_t kGameNumberFileSize = 117;

struct KeptNumber {
    PlayerPublicKey player{}; // whom it was issued to
    GameNumber number;
    bool operator==(const KeptNumber&) const = default;
};

std::array<uint8_t, kGameNumberFileSize> EncodeKeptNumber(const KeptNumber& kept);
std::optional<KeptNumber> DecodeKeptNumber(std::span<const uint8_t> bytes);

// GET /cgi/version.pl?game&prg=Korvanta&pk=PK
std::string GameNumberRequestUrl(std::string_view service, const PlayerPublicKey& player);
// "OK|G|T|S": G and T in decimal, S 128 hexadecimal digits; nothing for any other reply.
std::optional<GameNumber> ReadGameNumberReply(std::string_view reply);

// A daily game as the service issued it: its number, the day, the day's seed, and whether it
// is the key's ranked attempt of the day or practice.
struct DailyGame {
    GameNumber number;
    std::string day; // "YYYY-MM-DD"
    uint32_t seed = 0;
    bool ranked = false;
    bool operator==(const DailyGame&) const = default;
};

constexpr const char* kDailyGameFile = "data/daily.num";
constexpr size_t kDailyGameFileSize = 133;

struct KeptDaily {
    PlayerPublicKey player{};
    DailyGame game;
    bool begun = false; // its game has begun: it is not to be played again
    bool operator==(const KeptDaily&) const = default;
};

std::array<uint8_t, kDailyGameFileSize> EncodeKeptDaily(const KeptDaily& kept);
std::optional<KeptDaily> DecodeKeptDaily(std::span<const uint8_t> bytes);

// GET /cgi/version.pl?daily&prg=Korvanta&pk=PK
std::string DailyGameRequestUrl(std::string_view service, const PlayerPublicKey& player);
// "OK|DAY|SEED|G|T|S|ATTEMPT"; nothing for any other reply.
std::optional<DailyGame> ReadDailyGameReply(std::string_view reply);
// Whether a text is a day as the service writes it, "YYYY-MM-DD" in digits.
bool IsDay(std::string_view day);
// The UTC day of a time (Unix seconds), as the service names its days.
std::string UtcDay(uint64_t unixSeconds);

// The number of a game played with none issued: G drawn by the system's generator, below
// 2^53, T the local clock, S zeros.
GameNumber OfflineGameNumber(uint64_t unixNow);

} // namespace scores
