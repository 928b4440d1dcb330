#include "engine/byte_reader.h"
#include "engine/readers.h"

#include <algorithm>
#include <cstring>

namespace engine {

std::optional<uint32_t> wavDurationMs(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!in.tag("RIFF")) return {};
    in.u32();
    if (!in.tag("WAVE")) return {};
    uint32_t byteRate = 0;
    while (in.ok() && in.remaining() >= 8) {
        auto id = in.take(4);
        uint32_t size = in.u32();
        if (std::memcmp(id.data(), "fmt ", 4) == 0 && size >= 16) {
            ByteReader fmt(in.take(size));
            fmt.u32(); // format tag and channels
            fmt.u32(); // sample rate
            byteRate = fmt.u32();
            if (!fmt.ok()) return {};
        } else if (std::memcmp(id.data(), "data", 4) == 0) {
            if (byteRate == 0) return {};
            // The data chunk of a file cut short holds what is there.
            uint64_t n = std::min<uint64_t>(size, in.remaining());
            return uint32_t(n * 1000 / byteRate);
        } else {
            in.take(size + (size & 1));
        }
    }
    return {};
}

std::optional<uint32_t> oggDurationMs(std::span<const uint8_t> bytes) {
    // The first page carries the Vorbis identification header with the sample rate; the
    // last page's granule position is the number of samples.
    if (bytes.size() < 28 || std::memcmp(bytes.data(), "OggS", 4) != 0) return {};
    size_t segments = bytes[26];
    size_t packet = 27 + segments;
    if (bytes.size() < packet + 16 || bytes[packet] != 1 ||
        std::memcmp(bytes.data() + packet + 1, "vorbis", 6) != 0)
        return {};
    uint32_t rate = readU32At(bytes, packet + 12);
    if (rate == 0) return {};
    for (size_t at = bytes.size() - 14; at > 0; --at) {
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0) continue;
        uint64_t granule = uint64_t(readU32At(bytes, at + 6)) | uint64_t(readU32At(bytes, at + 10))
                                                                    << 32;
        if (granule == ~uint64_t(0)) continue;
        if (granule > (uint64_t(1) << 40)) return {};
        return uint32_t(granule * 1000 / rate);
    }
    return {};
}

} // namespace engine
