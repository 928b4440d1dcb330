// The finished game's result across a restart taken after the game ended: during the
// death wait and while the result is being sent no saved game carries the score, nor in
// the later screens of a copy that such a restart brought back without its world, so it
// goes beside the restart record in data/result.dat (19 bytes: score and entry position,
// signed 32-bit little-endian, then the entry form's name as a length byte and ten
// characters). The file is there only while a restart record that needs it is.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

constexpr size_t kResultRecordSize = 19;
constexpr const char* kResultFile = "data/result.dat";

struct TFinishedResult {
    int32_t Score = 0;
    int32_t EntryPosition = 0;
    uint8_t NameLength = 0;
    std::array<char, 10> Name{};
    bool operator==(const TFinishedResult&) const = default;
};

// The submission that may have reached the score service when the restart came, as it
// went in the request (the encoded text, and a player's signed fields after it), in
// data/sending.dat beside the record: the next copy sends that one again, never a second
// result.
constexpr const char* kSendingFile = "data/sending.dat";
constexpr size_t kSendingFileMaxSize = 1024;

std::array<uint8_t, kResultRecordSize> EncodeFinishedResult(const TFinishedResult& r);
// Nothing for a record of another size, a name longer than ten or a position outside 0..10.
std::optional<TFinishedResult> DecodeFinishedResult(std::span<const uint8_t> bytes);
