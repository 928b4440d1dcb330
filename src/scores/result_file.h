// The finished game's result across a restart taken after the game ended: during the
// death wait and while the result is being sent there is no saved game to carry the score,
// so it goes beside the restart record in data/result.dat (19 bytes: score and entry
// position, signed 32-bit little-endian, then the entry form's name as a length byte and
// ten characters).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class Program;

constexpr size_t kResultRecordSize = 19;

struct TFinishedResult {
    int32_t Score = 0;
    int32_t EntryPosition = 0;
    uint8_t NameLength = 0;
    std::array<char, 10> Name{};
    bool operator==(const TFinishedResult&) const = default;
};

std::array<uint8_t, kResultRecordSize> EncodeFinishedResult(const TFinishedResult& r);
// Nothing for a record of another size, a name longer than ten or a position outside 0..10.
std::optional<TFinishedResult> DecodeFinishedResult(std::span<const uint8_t> bytes);

// States whose restart keeps the result this way.
bool KeepsFinishedResult(uint8_t state);

// Written with the restart record in those states. False when it could not be written.
bool WriteFinishedResult(Program& p);
// Read back (and deleted) by the restarted copy: the score, the entry position and the
// name line as they were. False when the file is missing or damaged (set aside as .bad).
bool LoadFinishedResult(Program& p);
