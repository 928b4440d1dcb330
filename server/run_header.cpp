#include "run_header.h"

namespace scoreserver {

namespace {

constexpr std::string_view kMagic = "KRUN";
constexpr std::size_t kMostVersionChars = 32;

} // namespace

std::optional<std::int64_t> RecordingFrames(std::string_view recording) {
    if (!recording.starts_with(kMagic) || recording.size() < kMagic.size() + 2) return std::nullopt;
    std::size_t at = kMagic.size() + 1; // the format byte: every format starts the same way
    std::size_t chars = static_cast<unsigned char>(recording[at++]);
    if (chars > kMostVersionChars) return std::nullopt;
    at += chars + 4 * 4; // the version, seed, first level, first tick, claimed score
    if (recording.size() < at + 4) return std::nullopt;
    std::uint32_t frames = 0;
    for (int i = 3; i >= 0; --i)
        frames = frames << 8 | static_cast<unsigned char>(recording[at + static_cast<unsigned>(i)]);
    if (frames > kMostFrames) return std::nullopt;
    return frames;
}

} // namespace scoreserver
