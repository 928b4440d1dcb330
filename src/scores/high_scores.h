// The local table of the ten best results and the rules that decide where a new result
// goes. Plain values and functions: the program keeps one table, the records file mirrors
// it (scores/records_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct THighScoreEntry {
    uint8_t NameLength = 0;
    std::array<char, 10> Name{}; // only the first NameLength characters count
    uint8_t Unused = 0;          // kept as read from the file
    int32_t Score = 0;

    std::string NameText() const;
    bool operator==(const THighScoreEntry&) const = default;
};

constexpr int kHighScoreCount = 10;
constexpr size_t kHighScoreNameMax = 10;

// Entry 1 (the best) is element 0.
using THighScoreTable = std::array<THighScoreEntry, kHighScoreCount>;

// Ten "Anonymous", scores 1000 down to 100.
THighScoreTable DefaultHighScores();

// Puts the default names and scores into a table in place. Only the length byte and the
// nine letters of each name are replaced: the tenth name byte and the unused byte keep
// what they held, so a cleared table writes those bytes back unchanged.
void FillDefaultHighScores(THighScoreTable& table);

// The place (1..10) a score takes: the best place whose score it beats strictly, so an
// equal score goes below the entries it equals. 0 when it beats none.
int32_t EntryPositionFor(const THighScoreTable& table, int32_t score);

// Moves the entries from `position` on one place down (the last one is dropped) and puts
// the name (its first ten characters) and score there. False, with the table unchanged,
// for a position outside 1..10.
bool InsertResult(THighScoreTable& table, int32_t position, std::string_view name, int32_t score);
