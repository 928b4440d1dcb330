/*
 * Turns an upload into bytes and back. The digest is not among the bytes: the reader works it out
 * again from the recording it has just read, so the two agree.
 */
#include "scores/kept_upload.h"

#include <algorithm>

namespace scores {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'U', 'P', 'L'};
constexpr uint8_t kFormat = 1;

} // namespace

std::vector<uint8_t> EncodeKeptUpload(const RunUpload& upload) {
    std::vector<uint8_t> b(std::begin(kMagic), std::end(kMagic));
    b.push_back(kFormat);
    // The length has to fit one byte, so a check value of 300 characters is cut to its first 255.
    const size_t chars = std::min<size_t>(upload.p.size(), 255);
    b.push_back(static_cast<uint8_t>(chars));
    b.insert(b.end(), upload.p.begin(), upload.p.begin() + static_cast<ptrdiff_t>(chars));
    b.insert(b.end(), upload.run.begin(), upload.run.end());
    return b;
}

std::optional<RunUpload> DecodeKeptUpload(std::span<const uint8_t> b, size_t mostRunBytes) {
    if (b.size() < 6 || !std::equal(std::begin(kMagic), std::end(kMagic), b.begin()) ||
        b[4] != kFormat)
        return std::nullopt;
    const size_t chars = b[5];
    // The first test keeps the unsigned subtraction from wrapping: with `chars` 4, nine bytes stop
    // here and ten go on with an empty recording.
    if (b.size() < 6 + chars || b.size() - 6 - chars > mostRunBytes) return std::nullopt;
    RunUpload u;
    for (size_t i = 0; i < chars; ++i) {
        const uint8_t c = b[6 + i];
        if (c < 0x20 || c > 0x7e) return std::nullopt;
        u.p.push_back(static_cast<char>(c));
    }
    u.run.assign(b.begin() + 6 + static_cast<ptrdiff_t>(chars), b.end());
    u.digest = RunDigest(u.run);
    return u;
}

} // namespace scores
