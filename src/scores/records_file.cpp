/*
 * Keeps the high-score table in a file of fixed size, with a default table to fall back on.
 * Loading decodes the file or, failing that, writes the defaults in its place; resetting does the
 * latter on request. Both write through WriteHighScoresFile, which reports its own failures.
 */
#include "scores/records_file.h"

#include "core/files.h"

#include <cstdio>

namespace {

constexpr size_t kEntrySize = 16;

} // namespace

std::array<uint8_t, kRecordsFileSize> EncodeHighScores(const THighScoreTable& table) {
    std::array<uint8_t, kRecordsFileSize> b{};
    for (size_t k = 0; k < table.size(); ++k) {
        const THighScoreEntry& e = table[k];
        // Entry 2 starts at byte 32, so its score lies in bytes 44 to 47.
        uint8_t* at = b.data() + k * kEntrySize;
        at[0] = e.NameLength;
        // The whole name array goes out, not just NameLength characters, so what lies past the
        // name survives a round trip.
        for (size_t i = 0; i < e.Name.size(); ++i) at[1 + i] = static_cast<uint8_t>(e.Name[i]);
        at[11] = e.Unused;
        const auto score = static_cast<uint32_t>(e.Score);
        // Lowest byte first whatever the machine's own order: 1000 (0x3E8) becomes E8 03 00 00.
        for (size_t i = 0; i < 4; ++i) at[12 + i] = static_cast<uint8_t>(score >> (8 * i));
    }
    return b;
}

std::optional<THighScoreTable> DecodeHighScores(std::span<const uint8_t> b) {
    if (b.size() < kRecordsFileSize) return std::nullopt;
    THighScoreTable table{};
    for (size_t k = 0; k < table.size(); ++k) {
        THighScoreEntry& e = table[k];
        const uint8_t* at = b.data() + k * kEntrySize;
        e.NameLength = at[0];
        if (e.NameLength > kHighScoreNameMax) return std::nullopt;
        for (size_t i = 0; i < e.Name.size(); ++i) e.Name[i] = static_cast<char>(at[1 + i]);
        e.Unused = at[11];
        uint32_t score = 0;
        for (size_t i = 0; i < 4; ++i) score |= static_cast<uint32_t>(at[12 + i]) << (8 * i);
        e.Score = static_cast<int32_t>(score);
    }
    return table;
}

bool WriteHighScoresFile(FileOps& ops, const std::filesystem::path& file,
                         const THighScoreTable& table) {
    if (WriteFileAtomic(ops, file, EncodeHighScores(table))) return true;
    Complain(file, "could not be written");
    return false;
}

THighScoreTable LoadHighScoresFile(FileOps& ops, const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        auto bytes = ReadFileBytes(file, kRecordsFileSize);
        auto table = bytes ? DecodeHighScores(*bytes) : std::nullopt;
        if (table) return *table;
        // This has to come before the defaults are written below, which go to the same path.
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, using the default high-score table");
    }
    THighScoreTable table = DefaultHighScores();
    // The result is not needed: the caller gets the defaults even when they could not be written.
    WriteHighScoresFile(ops, file, table);
    return table;
}

bool ResetHighScoresFile(FileOps& ops, const std::filesystem::path& file, THighScoreTable& table) {
    ops.Remove(file);
    // The caller's table is filled before the write, so false speaks of the file alone; the table
    // in memory holds the defaults either way.
    FillDefaultHighScores(table);
    return WriteHighScoresFile(ops, file, table);
}
