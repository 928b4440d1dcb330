/*
 * Turns a game's origin into the 32-bit seed of its levels, and into a name to print. A daily
 * origin hands over its stored seed unchanged; every other one is hashed in a fixed field order,
 * so changing the order or width of a field changes the seeds.
 */
#include "world/game_origin.h"

#include <sodium.h>

#include <string_view>
#include <vector>

namespace {

// Shifts make the byte order independent of the host: 0x0102 is appended as 02, 01 and six zeros.
void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

uint32_t GameSeedOf(const PlayerPublicKey& player, const GameNumber& number) {
    constexpr std::string_view kDomain = "korvanta seed 1\n";
    std::vector<uint8_t> message(kDomain.begin(), kDomain.end());
    message.insert(message.end(), player.begin(), player.end());
    AppendLittleEndian(message, number.number);
    AppendLittleEndian(message, number.issued);
    message.insert(message.end(), number.service.begin(), number.service.end());
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    // Idempotent and cheap once done; libsodium asks for it before any of its calls.
    if (sodium_init() < 0) return 0;
    crypto_hash_sha256(digest.data(), message.data(), message.size());
    // Widened before shifting, since a top byte of 128 or more would overflow a signed int at 24
    // bits.
    return static_cast<uint32_t>(digest[0]) | static_cast<uint32_t>(digest[1]) << 8 |
           static_cast<uint32_t>(digest[2]) << 16 | static_cast<uint32_t>(digest[3]) << 24;
}

uint32_t GameSeedOf(const GameOrigin& origin) {
    return origin.origin == RunOrigin::Daily ? origin.dailySeed
                                             : GameSeedOf(origin.player, origin.number);
}

const char* OriginName(RunOrigin origin) {
    switch (origin) {
    case RunOrigin::Daily:
        return "daily";
    case RunOrigin::Issued:
        return "issued";
    case RunOrigin::Offline:
        return "offline";
    case RunOrigin::None:
        break;
    }
    return "none";
}
