// Bounds-checked little-endian reads from a byte span.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace engine {

// Failure sticks: it moves the position to the end, so later reads of one byte or more fail too
// and give zero or an empty span. Callers can read several fields and check ok() once.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t remaining() const { return bytes_.size() - pos_; }
    size_t position() const { return pos_; }
    bool ok() const { return ok_; }

    uint32_t u32() {
        if (remaining() < 4) return fail();
        uint32_t v = uint32_t(bytes_[pos_]) | uint32_t(bytes_[pos_ + 1]) << 8 |
                     uint32_t(bytes_[pos_ + 2]) << 16 | uint32_t(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    // A different tag still uses up its four bytes and leaves ok() true; only input that is too
    // short counts as a failure.
    bool tag(const char (&text)[5]) {
        if (remaining() < 4) return fail() != 0;
        bool same = std::memcmp(bytes_.data() + pos_, text, 4) == 0;
        pos_ += 4;
        return same;
    }
    // All or nothing, without copying: the span points into the caller's bytes and is valid only
    // as long as they are.
    std::span<const uint8_t> take(size_t n) {
        if (remaining() < n) {
            fail();
            return {};
        }
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

  private:
    uint32_t fail() {
        ok_ = false;
        pos_ = bytes_.size();
        return 0;
    }
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

inline uint32_t readU32At(std::span<const uint8_t> b, size_t at) {
    // Checking at first keeps the subtraction from wrapping round. Out of range gives 0, the same
    // as four zero bytes.
    if (at > b.size() || b.size() - at < 4) return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

} // namespace engine
