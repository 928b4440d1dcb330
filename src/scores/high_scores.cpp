/*
 * Keeps the local ranking, best score first. EntryPositionFor relies on that order, and inserting
 * at the place it returns preserves it.
 */
#include "scores/high_scores.h"

#include <algorithm>

namespace {

constexpr std::string_view kDefaultName = "Anonymous";

// Bytes past the new name stay: "Al" over "Anonymous" leaves "Alonymous" with length 2.
void SetName(THighScoreEntry& e, std::string_view name) {
    name = name.substr(0, kHighScoreNameMax);
    e.NameLength = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), e.Name.begin());
}

} // namespace

std::string THighScoreEntry::NameText() const {
    return std::string(Name.data(), std::min<size_t>(NameLength, Name.size()));
}

THighScoreTable DefaultHighScores() {
    THighScoreTable table{};
    FillDefaultHighScores(table);
    return table;
}

void FillDefaultHighScores(THighScoreTable& table) {
    for (int k = 0; k < kHighScoreCount; ++k) {
        SetName(table[k], kDefaultName);
        table[k].Score = 1000 - 100 * k;
    }
}

// In the default table 850 takes place 3, and so does 900, below its equal; 100 gets 0.
int32_t EntryPositionFor(const THighScoreTable& table, int32_t score) {
    for (int k = 0; k < kHighScoreCount; ++k)
        if (table[k].Score < score) return k + 1;
    return 0;
}

bool InsertResult(THighScoreTable& table, int32_t position, std::string_view name, int32_t score) {
    if (position < 1 || position > kHighScoreCount) return false;
    auto at = table.begin() + (position - 1);
    // Works from the end because the ranges overlap. For place 10 nothing moves and the last entry
    // is overwritten.
    std::move_backward(at, table.end() - 1, table.end());
    SetName(*at, name);
    at->Score = score;
    return true;
}
