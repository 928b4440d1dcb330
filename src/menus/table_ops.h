// The program's high-score table and its file, data/records.dat under the save folder.
// The screens call these; the entry form, the dialogs and the state changes around them
// are theirs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

class Screens;

std::filesystem::path RecordsFile(const Screens& p);

// At start-up, with the other files: the table from the file, or the default table
// (written) when the file is missing or damaged.
void LoadHighScores(Screens& p);

// The place (1..10) the current score takes in the table, 0 when it enters nothing.
int32_t HighScorePosition(const Screens& p);

// The current score under `name` at EntryPosition, then the table to its file; the table
// screen shows it as the player's new entry. False, with the table unchanged, when
// EntryPosition is not a place in the table.
bool StoreResultInTable(Screens& p, std::string_view name);

// The result stored at EntryPosition, the current score, under another name (the score
// service refused the first), then the table to its file; nothing when the entry there is
// not that score.
void RenameStoredResult(Screens& p, std::string_view name);

// The file deleted, the default table put in and written afresh.
void ResetHighScoresTable(Screens& p);
