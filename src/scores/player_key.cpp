/*
 * Makes, stores and uses a signing key through libsodium, holding just the 64 secret bytes and
 * drawing the public half from them when asked. Make and Decode both run sodium_init before any
 * other libsodium call, and Decode accepts the layout that Encode writes.
 */
#include "scores/player_key.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace scores {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'P', 'L', 'R'};
constexpr uint8_t kFormat = 1;

} // namespace

std::optional<PlayerKey> PlayerKey::Make() {
    // A second call returns 1, not 0, so only a negative result is a failure.
    if (sodium_init() < 0) return std::nullopt;
    PlayerKey key;
    PlayerPublicKey pk{};
    if (crypto_sign_keypair(pk.data(), key.secret_.data()) != 0) return std::nullopt;
    return key;
}

std::optional<PlayerKey> PlayerKey::Decode(std::span<const uint8_t> bytes) {
    if (sodium_init() < 0 || bytes.size() != kPlayerKeyFileSize) return std::nullopt;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()) || bytes[4] != kFormat)
        return std::nullopt;
    PlayerKey key;
    // The size test above makes this fit: 69 bytes less the 5 of the header are the 64 of the
    // secret.
    std::copy(bytes.begin() + 5, bytes.end(), key.secret_.begin());
    // The public half must be the one its seed makes, or the file was changed.
    PlayerPublicKey pk{};
    std::array<uint8_t, 64> remade{};
    // Reads the first 32 bytes alone, the seed, so `remade` can differ from the secret only in its
    // public half.
    crypto_sign_seed_keypair(pk.data(), remade.data(), key.secret_.data());
    const bool whole = sodium_memcmp(remade.data(), key.secret_.data(), remade.size()) == 0;
    // `remade` holds the seed too, so it is wiped before either return.
    sodium_memzero(remade.data(), remade.size());
    if (!whole) return std::nullopt;
    return key;
}

PlayerKey::~PlayerKey() {
    sodium_memzero(secret_.data(), secret_.size());
}

std::array<uint8_t, kPlayerKeyFileSize> PlayerKey::Encode() const {
    std::array<uint8_t, kPlayerKeyFileSize> out{};
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    out[4] = kFormat;
    std::copy(secret_.begin(), secret_.end(), out.begin() + 5);
    return out;
}

PlayerPublicKey PlayerKey::Public() const {
    PlayerPublicKey pk{};
    crypto_sign_ed25519_sk_to_pk(pk.data(), secret_.data());
    return pk;
}

PlayerSignature PlayerKey::Sign(std::string_view message) const {
    PlayerSignature sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const uint8_t*>(message.data()),
                         message.size(), secret_.data());
    return sig;
}

} // namespace scores
