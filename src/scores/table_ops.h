// The program's high-score table and its file, data/records.dat under the save folder.
// The screens call these; the entry form, the dialogs and the state changes around them
// are theirs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

class Program;

std::filesystem::path RecordsFile(const Program& p);

// At start-up, with the other files: the table from the file, or the default table
// (written) when the file is missing or damaged.
void LoadHighScores(Program& p);

// The place (1..10) the current score takes in the table, 0 when it enters nothing.
int32_t HighScorePosition(const Program& p);

// The current score under `name` at EntryPosition, then the table to its file. False,
// with the table unchanged, when EntryPosition is not a place in the table.
bool StoreResultInTable(Program& p, std::string_view name);

// The file deleted, the default table put in and written afresh.
void ResetHighScoresTable(Program& p);
