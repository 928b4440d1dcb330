// The player: an Ed25519 key pair (libsodium) made at the first start and kept in the save
// folder (docs/players.md). The public half travels with every game number and signed
// submission; the secret half signs them and never leaves the machine but through the
// player's own export. data/player.key: "KPLR", a format byte (1) and the 64-byte secret key
// as libsodium writes it (its seed, then the public half).
#pragma once

#include "core/game_number.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace scores {

constexpr const char* kPlayerKeyFile = "data/player.key";
constexpr size_t kPlayerKeyFileSize = 69;

using PlayerSignature = std::array<uint8_t, 64>;

class PlayerKey {
  public:
    // A new key pair from the system's generator; nothing when it cannot be made.
    static std::optional<PlayerKey> Make();
    // The key of a file's bytes, or nothing for any other bytes (a secret key whose public
    // half is not its own included).
    static std::optional<PlayerKey> Decode(std::span<const uint8_t> bytes);

    PlayerKey(const PlayerKey& other) = default;
    PlayerKey& operator=(const PlayerKey& other) = default;
    // The secret does not outlive its key in memory.
    ~PlayerKey();

    std::array<uint8_t, kPlayerKeyFileSize> Encode() const;
    PlayerPublicKey Public() const;
    PlayerSignature Sign(std::string_view message) const;

  private:
    PlayerKey() = default;
    std::array<uint8_t, 64> secret_{};
};

} // namespace scores
