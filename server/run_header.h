// What the server reads of a run recording itself, before any replay: the frames its header
// says it plays, which bound what verifying it may cost. The recording's first fields are
// "KRUN", the format byte, the game's version (a length byte and its characters), then seed,
// first level, first tick, claimed score and frames, 32-bit little-endian; every format so
// far keeps them so.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scoreserver {

// How long a frame of play lasts, in milliseconds.
inline constexpr std::int64_t kFrameMs = 15;
// No recording plays longer: four hours.
inline constexpr std::int64_t kMostFrames = 4 * 3600 * 1000 / kFrameMs;

// The frames the header claims; nullopt for bytes that do not begin as a recording, or a
// claim beyond four hours (the verifier refuses both at once).
std::optional<std::int64_t> RecordingFrames(std::string_view recording);

} // namespace scoreserver
