/*
 * Packs a finished game's result into a record of fixed offsets and unpacks it again, with both
 * directions sharing one byte order through PutInt and GetInt.
 */
#include "scores/result_file.h"

namespace {

void PutInt(uint8_t* at, int32_t v) {
    // Shifting the unsigned form keeps a negative number's bits: -1 becomes four bytes of FF, and
    // GetInt turns them back into -1.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetInt(const uint8_t* at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

std::array<uint8_t, kResultRecordSize> EncodeFinishedResult(const TFinishedResult& r) {
    std::array<uint8_t, kResultRecordSize> b{};
    PutInt(&b[0], r.Score);
    PutInt(&b[4], r.EntryPosition);
    b[8] = r.NameLength;
    for (size_t i = 0; i < r.Name.size(); ++i) b[9 + i] = static_cast<uint8_t>(r.Name[i]);
    return b;
}

std::optional<TFinishedResult> DecodeFinishedResult(std::span<const uint8_t> b) {
    // The exact size keeps every fixed offset below in range: the name's ten characters end at
    // byte 18.
    if (b.size() != kResultRecordSize) return std::nullopt;
    TFinishedResult r;
    r.Score = GetInt(&b[0]);
    r.EntryPosition = GetInt(&b[4]);
    r.NameLength = b[8];
    for (size_t i = 0; i < r.Name.size(); ++i) r.Name[i] = static_cast<char>(b[9 + i]);
    if (r.NameLength > r.Name.size() || r.EntryPosition < 0 || r.EntryPosition > 10)
        return std::nullopt;
    return r;
}
