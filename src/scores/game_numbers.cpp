/*
 * Turns game numbers and daily games between three forms: the structs the game uses, the
 * '|'-separated replies of the score service, and fixed-size byte records for the files. Replies
 * pass through ReplyFields and then ReadNumber, so both kinds are held to the same checks. Each
 * encoder has a decoder that reads the same offsets, and the two must change together. The
 * decoders and reply readers return nothing for input of the wrong shape. UtcDay and
 * OfflineGameNumber work from a time the caller gives.
 */
#include "scores/game_numbers.h"

#include "core/hex.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace scores {

namespace {

// The two records begin with different marks, so neither decoder accepts the other's file.
constexpr uint8_t kMagic[4] = {'K', 'G', 'N', 'M'}, kDailyMagic[4] = {'K', 'D', 'L', 'Y'};
constexpr uint8_t kFormat = 1;

// Writes the lowest byte first by shifting, so the record is the same whatever the machine's byte
// order: 258 becomes 2, 1 and six zeros.
void PutU64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The cast comes before the shift because a byte promoted to int could not be shifted by up to 56
// bits.
uint64_t GetU64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

// A decimal number of digits alone, as the service writes it.
std::optional<uint64_t> Decimal(std::string_view text) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. A larger number of 20 digits
    // is caught by from_chars as out of range.
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 and only the
    // end check refuses it. A sign is refused too, as v is unsigned.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The '|'-separated fields of a reply, exactly N of them (a line end after the last aside).
template <size_t N>
std::optional<std::array<std::string_view, N>> ReplyFields(std::string_view reply) {
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.remove_suffix(1);
    std::array<std::string_view, N> fields;
    for (size_t i = 0; i < N; ++i) {
        const size_t bar = reply.find('|');
        // A bar must be missing at the last field and nowhere else. With N = 4, "OK|5|6" runs out
        // of bars at i = 2 and "OK|5|6|ab|7" still has one at i = 3; both are refused.
        if ((bar == std::string_view::npos) != (i == N - 1)) return std::nullopt;
        fields[i] = reply.substr(0, bar);
        reply = bar == std::string_view::npos ? std::string_view{} : reply.substr(bar + 1);
    }
    if (fields[0] != "OK") return std::nullopt;
    return fields;
}

// G, T and S as the service writes them.
bool ReadNumber(std::string_view g, std::string_view t, std::string_view s, GameNumber& n) {
    const auto number = Decimal(g), issued = Decimal(t);
    if (!number || !issued || !BytesOfHex(s, n.service)) return false;
    n.number = *number;
    n.issued = *issued;
    return true;
}

} // namespace

// Byte offsets: mark 0, format 4, player 5 to 36, number 37, issued 45, signature 53 to 116.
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
    // The size is tested first, so b[4] and the fixed offsets below are within the span.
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
    const auto fields = ReplyFields<4>(reply);
    if (!fields) return std::nullopt;
    GameNumber n;
    if (!ReadNumber((*fields)[1], (*fields)[2], (*fields)[3], n)) return std::nullopt;
    return n;
}

std::string DailyGameRequestUrl(std::string_view service, const PlayerPublicKey& player) {
    return std::string(service) + "/cgi/version.pl?daily&prg=Korvanta&pk=" + HexOf(player);
}

// Checks the shape only, dashes at 4 and 7 and digits elsewhere; whether the month and day exist
// is not looked at.
bool IsDay(std::string_view day) {
    if (day.size() != 10) return false;
    for (size_t i = 0; i < day.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? day[i] != '-' : (day[i] < '0' || day[i] > '9')) return false;
    }
    return true;
}

std::optional<DailyGame> ReadDailyGameReply(std::string_view reply) {
    const auto f = ReplyFields<7>(reply);
    if (!f) return std::nullopt;
    DailyGame d;
    const auto seed = Decimal((*f)[2]);
    // The seed is parsed as 64 bits and held to 32 here, so the cast below cannot cut it:
    // 4294967296 is refused rather than becoming 0.
    if (!IsDay((*f)[1]) || !seed || *seed > UINT32_MAX ||
        !ReadNumber((*f)[3], (*f)[4], (*f)[5], d.number) ||
        ((*f)[6] != "ranked" && (*f)[6] != "practice"))
        return std::nullopt;
    d.day = std::string((*f)[1]);
    d.seed = static_cast<uint32_t>(*seed);
    d.ranked = (*f)[6] == "ranked";
    return d;
}

std::string UtcDay(uint64_t unixSeconds) {
    // Days since 1970-01-01 to the civil date, in the proleptic Gregorian calendar.
    const int64_t z = static_cast<int64_t>(unixSeconds / 86400) + 719468;
    // An era is 400 years, 146097 days, counted from 1 March of year 0, so a leap day falls at the
    // end of its year. For time 0, z is 719468, era 4 and doe 135080.
    const int64_t era = z / 146097, doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365. For doe 135080: (135080 - 92 +
    // 3 - 0) / 365 = 369, and doy is then 306.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and 153 days is the length of five months from there. Day 306
    // gives mp 10, which is January, and day 306 - 306 + 1 = 1.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1
    // = 1970.
    const int64_t year = yoe + era * 400 + (month <= 2);
    char text[32]; // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year % 10000),
                  static_cast<int>(month), static_cast<int>(day));
    return text;
}

// Byte offsets: mark 0, format 4, begun 5, player 6, number 38, issued 46, signature 54, day 118,
// seed 128, ranked 132.
std::array<uint8_t, kDailyGameFileSize> EncodeKeptDaily(const KeptDaily& kept) {
    std::array<uint8_t, kDailyGameFileSize> b{};
    std::copy(std::begin(kDailyMagic), std::end(kDailyMagic), b.begin());
    b[4] = kFormat;
    b[5] = kept.begun ? 1 : 0;
    std::copy(kept.player.begin(), kept.player.end(), b.begin() + 6);
    PutU64(&b[38], kept.game.number.number);
    PutU64(&b[46], kept.game.number.issued);
    std::copy(kept.game.number.service.begin(), kept.game.number.service.end(), b.begin() + 54);
    // A day shorter than ten characters leaves zero bytes, which DecodeKeptDaily refuses through
    // IsDay; a longer one is cut.
    for (size_t i = 0; i < 10 && i < kept.game.day.size(); ++i)
        b[118 + i] = static_cast<uint8_t>(kept.game.day[i]);
    for (int i = 0; i < 4; ++i) b[128 + i] = static_cast<uint8_t>(kept.game.seed >> (8 * i));
    b[132] = kept.game.ranked ? 1 : 0;
    return b;
}

std::optional<KeptDaily> DecodeKeptDaily(std::span<const uint8_t> b) {
    // The two flag bytes must be exactly 0 or 1, as the encoder writes them.
    if (b.size() != kDailyGameFileSize || b[4] != kFormat || b[5] > 1 || b[132] > 1 ||
        !std::equal(std::begin(kDailyMagic), std::end(kDailyMagic), b.begin()))
        return std::nullopt;
    KeptDaily kept;
    kept.begun = b[5] == 1;
    std::copy(b.begin() + 6, b.begin() + 38, kept.player.begin());
    kept.game.number.number = GetU64(&b[38]);
    kept.game.number.issued = GetU64(&b[46]);
    std::copy(b.begin() + 54, b.begin() + 118, kept.game.number.service.begin());
    kept.game.day.assign(b.begin() + 118, b.begin() + 128);
    if (!IsDay(kept.game.day)) return std::nullopt;
    // The bytes are ORed in, which relies on a new DailyGame having seed 0.
    for (int i = 0; i < 4; ++i) kept.game.seed |= static_cast<uint32_t>(b[128 + i]) << (8 * i);
    kept.game.ranked = b[132] == 1;
    return kept;
}

GameNumber OfflineGameNumber(uint64_t unixNow) {
    GameNumber n;
    uint64_t drawn = 0;
    // sodium_init returns 1 when the library was already started, so only a negative result is a
    // failure; drawn then stays 0.
    if (sodium_init() >= 0) randombytes_buf(&drawn, sizeof drawn);
    // The mask keeps the low 53 bits.
    n.number = drawn & ((uint64_t{1} << 53) - 1);
    n.issued = unixNow;
    return n;
}

} // namespace scores
