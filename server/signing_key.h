// The service's own Ed25519 key (libsodium), with which it signs the game numbers it issues,
// and the signed messages both the game and the service build (docs/players.md). The
// secret half lives in a file only its owner may read; it is never logged or shown.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace scoreserver {

class SigningKey {
  public:
    // The key kept in `path`, or a new one made there (mode 0600) when there is no such
    // file. Processes that start at once on one file all end with the one key written
    // first. Throws, saying why, for a file that is not a key or that others may read.
    static SigningKey LoadOrCreate(const std::filesystem::path& path);
    // A new key held in memory only.
    static SigningKey Generate();
    // The key of a 32-byte seed, held in memory only (the same seed, the same key).
    static SigningKey FromSeed(std::string_view seed);

    SigningKey(SigningKey&& other) noexcept;
    SigningKey& operator=(SigningKey&&) = delete;
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    ~SigningKey();

    // The 64-byte signature of `message`.
    std::string Sign(std::string_view message) const;
    // The 32 bytes of the public half.
    const std::string& PublicKey() const { return public_; }
    // The daily run's seed of `day` ("YYYY-MM-DD", docs/daily.md): a keyed hash of the date
    // under a subkey derived from the secret half for this use alone, so no one who lacks
    // the key knows a day's seed before the service gives it.
    std::uint32_t DailySeed(std::string_view day) const;

  private:
    SigningKey() = default;

    std::array<unsigned char, 64> secret_{};
    std::string public_;
};

// Whether `signature` (64 bytes) is `publicKey`'s (32 bytes) signature of `message`.
bool SignatureHolds(std::string_view signature, std::string_view message,
                    std::string_view publicKey);

// What the service signs when it issues game number G at T to a key: "korvanta game 1\n",
// the key's 32 bytes, G and T, 8 bytes little-endian each.
std::string GameNumberMessage(std::string_view publicKey, std::uint64_t game, std::uint64_t issued);

// What the service signs when it issues a daily game: "korvanta daily 1\n", the key's 32
// bytes, G and T (8 bytes little-endian each), the day's 10 characters and the day's seed
// (4 bytes little-endian).
std::string DailyGameMessage(std::string_view publicKey, std::uint64_t game, std::uint64_t issued,
                             std::string_view day, std::uint32_t seed);

// What a player signs when sending a result: "korvanta submit 1\n" and the name, score,
// country, check value, recording's digest, G and T, each after a line break but the first.
struct SubmissionProof {
    std::string_view name, score, country, p, digest;
    std::uint64_t game = 0, issued = 0;
};
std::string SubmissionMessage(const SubmissionProof& proof);
// The same for a daily game's result, followed by "\n" DAY "\n" SEED (decimal).
std::string DailySubmissionMessage(const SubmissionProof& proof, std::string_view day,
                                   std::uint32_t seed);

} // namespace scoreserver
