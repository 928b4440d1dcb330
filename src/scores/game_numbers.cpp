#include "scores/game_numbers.h"

#include "core/hex.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>

namespace scores {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'G', 'N', 'M'};
constexpr uint8_t kFormat = 1;

void PutU64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetU64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

// A decimal number of digits alone, as the service writes it.
std::optional<uint64_t> Decimal(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace

std::array<uint8_t, kGameNumberFileSize> EncodeKeptNumber(const KeptNumber& kept) {
    std::array<uint8_t, kGameNumberFileSize> b{};
    std::copy(std::begin(kMagic), std::end(kMagic), b.begin());
    b[4] = kFormat;
    std::copy(kept.player.begin(), kept.player.end(), b.begin() + 5);
    PutU64(&b[37], kept.number.number);
    PutU64(&b[45], kept.number.issued);
    std::copy(kept.number.service.begin(), kept.number.service.end(), b.begin() + 53);
    return b;
}

std::optional<KeptNumber> DecodeKeptNumber(std::span<const uint8_t> b) {
    if (b.size() != kGameNumberFileSize || b[4] != kFormat ||
        !std::equal(std::begin(kMagic), std::end(kMagic), b.begin()))
        return std::nullopt;
    KeptNumber kept;
    std::copy(b.begin() + 5, b.begin() + 37, kept.player.begin());
    kept.number.number = GetU64(&b[37]);
    kept.number.issued = GetU64(&b[45]);
    std::copy(b.begin() + 53, b.end(), kept.number.service.begin());
    return kept;
}

std::string GameNumberRequestUrl(std::string_view service, const PlayerPublicKey& player) {
    return std::string(service) + "/cgi/version.pl?game&prg=Korvanta&pk=" + HexOf(player);
}

std::optional<GameNumber> ReadGameNumberReply(std::string_view reply) {
    // Nothing after the signature, a line end aside.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.remove_suffix(1);
    std::string_view fields[4];
    for (int i = 0; i < 4; ++i) {
        const size_t bar = reply.find('|');
        if ((bar == std::string_view::npos) != (i == 3)) return std::nullopt;
        fields[i] = reply.substr(0, bar);
        reply = bar == std::string_view::npos ? std::string_view{} : reply.substr(bar + 1);
    }
    GameNumber n;
    const auto g = Decimal(fields[1]), t = Decimal(fields[2]);
    if (fields[0] != "OK" || !g || !t || !BytesOfHex(fields[3], n.service)) return std::nullopt;
    n.number = *g;
    n.issued = *t;
    return n;
}

GameNumber OfflineGameNumber(uint64_t unixNow) {
    GameNumber n;
    uint64_t drawn = 0;
    if (sodium_init() >= 0) randombytes_buf(&drawn, sizeof drawn);
    n.number = drawn & ((uint64_t{1} << 53) - 1);
    n.issued = unixNow;
    return n;
}

} // namespace scores
