// data/records.dat: the high-score table as ten 16-byte entries, no header. Each entry is
// the name's length byte (0..10), ten name bytes, one unused byte and the score as a
// signed 32-bit little-endian number. The writer and the reader sit side by side.
#pragma once

#include "core/files.h"
#include "scores/high_scores.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

constexpr size_t kRecordsFileSize = 160;

std::array<uint8_t, kRecordsFileSize> EncodeHighScores(const THighScoreTable& table);
// The table in the first 160 bytes (bytes past them are ignored); nothing when there are
// fewer or a name is longer than ten characters.
std::optional<THighScoreTable> DecodeHighScores(std::span<const uint8_t> bytes);

// The table in the file. A missing file gives the default table, which is written. A
// short, damaged or unreadable file is kept aside as records.dat.bad, with a line on
// standard error, and the default table is used and written.
THighScoreTable LoadHighScoresFile(FileOps& ops, const std::filesystem::path& file);

// The whole table to the file through a temporary name. False, with a line on standard
// error, when it could not be written.
bool WriteHighScoresFile(FileOps& ops, const std::filesystem::path& file,
                         const THighScoreTable& table);

// Clearing the table: the file is deleted, the defaults go into the table and the table
// is written afresh.
bool ResetHighScoresFile(FileOps& ops, const std::filesystem::path& file, THighScoreTable& table);
