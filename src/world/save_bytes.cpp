#include "world/save_bytes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kBias = 16383;
constexpr uint16_t kMaxExponent = 0x7FFF;
// A significand of 64 bits with the integer bit at the top: value = sig * 2^(e - bias - 63).
constexpr int kSignificandBits = 64;

// Whether the machine's own long double is this very form, in the same byte order.
constexpr bool kNativeExtended = std::numeric_limits<long double>::digits == kSignificandBits &&
                                 std::numeric_limits<long double>::max_exponent == kBias + 1 &&
                                 sizeof(long double) >= 10 &&
                                 std::endian::native == std::endian::little;

} // namespace

std::array<uint8_t, 10> EncodeExtended(long double v) {
    if constexpr (kNativeExtended) {
        // Its first ten bytes, as they stand: what the reckoning below comes to for every
        // value arithmetic makes. A NaN is written as the one quiet NaN, below.
        if (!std::isnan(v)) {
            std::array<uint8_t, 10> b;
            std::memcpy(b.data(), &v, b.size());
            return b;
        }
    }
    uint64_t sig = 0;
    uint16_t exponent = 0;
    const bool negative = std::signbit(v);
    if (std::isnan(v)) {
        exponent = kMaxExponent;
        sig = 0xC000000000000000ull; // the quiet NaN
    } else if (std::isinf(v)) {
        exponent = kMaxExponent;
        sig = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        const long double m = std::frexp(std::fabs(v), &e); // 0.5 <= m < 1
        sig = static_cast<uint64_t>(std::ldexp(m, kSignificandBits));
        int biased = e + kBias - 1;
        if (biased <= 0) {
            // Too small for the normal range: the denormal form keeps the exponent at its
            // least value and shifts the significand down.
            const int shift = 1 - biased;
            sig = shift >= kSignificandBits ? 0 : sig >> shift;
            biased = 0;
        }
        exponent = static_cast<uint16_t>(biased);
    }
    std::array<uint8_t, 10> b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(sig >> (8 * i));
    const uint16_t top = static_cast<uint16_t>(exponent | (negative ? 0x8000 : 0));
    b[8] = static_cast<uint8_t>(top & 0xFF);
    b[9] = static_cast<uint8_t>(top >> 8);
    return b;
}

long double DecodeExtended(std::span<const uint8_t, 10> b) {
    uint64_t sig = 0;
    for (int i = 0; i < 8; ++i) sig |= static_cast<uint64_t>(b[i]) << (8 * i);
    const uint16_t top = static_cast<uint16_t>(b[8] | (b[9] << 8));
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & kMaxExponent;
    long double v;
    if (exponent == kMaxExponent) {
        // The shift drops the integer bit, so only the fraction bits tell infinity from NaN.
        const bool infinite = (sig << 1) == 0;
        v = infinite ? HUGE_VALL : std::nanl("");
    } else {
        // Denormals use the least exponent, 1, with no integer bit.
        const int e = exponent == 0 ? 1 : exponent;
        v = std::ldexp(static_cast<long double>(sig), e - kBias - (kSignificandBits - 1));
    }
    return negative ? -v : v;
}

std::span<const uint8_t> RecordReader::Take(size_t n) {
    // pos_ never passes the size, so the subtraction cannot wrap, as pos_ + n could. Failure
    // sticks: with 3 bytes left, I32 fails and a U8 after it gives 0 too.
    if (!ok_ || bytes_.size() - pos_ < n) {
        ok_ = false;
        return {};
    }
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
}

uint8_t RecordReader::U8() {
    auto s = Take(1);
    return s.empty() ? 0 : s[0];
}

int32_t RecordReader::I32() {
    auto s = Take(4);
    if (s.empty()) return 0;
    const uint32_t u = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                       static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
    return static_cast<int32_t>(u);
}

float RecordReader::F32() {
    return std::bit_cast<float>(U32());
}

long double RecordReader::Ext() {
    auto s = Take(10);
    if (s.empty()) return 0;
    return DecodeExtended(s.first<10>());
}

void RecordReader::Skip(size_t n) {
    Take(n);
}

void RecordReader::Short(uint8_t& length, std::array<char, 10>& chars) {
    length = U8();
    for (char& c : chars) c = static_cast<char>(U8());
}
