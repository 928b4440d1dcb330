// Game numbers (docs/players.md): asked of the score service for the player's key ahead of
// the game that takes them, and the one on hand kept in data/game.num so that a start never
// waits on the network. The file: "KGNM", a format byte (1), the key the number was issued
// to (32 bytes), G and T (64 bits little-endian each) and the service's signature S (64
// bytes); 117 bytes.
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

// The number of a game played with none issued: G drawn by the system's generator, below
// 2^53, T the local clock, S zeros.
GameNumber OfflineGameNumber(uint64_t unixNow);

} // namespace scores
