/*
 * Hands the program's table, the current score and the file's path to the record functions, so the
 * table in memory and its file are handled together.
 */
#include "scores/table_ops.h"

#include "core/program.h"
#include "scores/records_file.h"

std::filesystem::path RecordsFile(const Program& p) {
    return p.SavePath("data/records.dat");
}

void LoadHighScores(Program& p) {
    p.HighScores = LoadHighScoresFile(RecordsFile(p));
}

int32_t HighScorePosition(const Program& p) {
    return EntryPositionFor(p.HighScores, p.Game.GetScore());
}

bool StoreResultInTable(Program& p, std::string_view name) {
    // A refused place returns before the write, leaving the file untouched.
    if (!InsertResult(p.HighScores, p.EntryPosition, name, p.Game.GetScore())) return false;
    WriteHighScoresFile(RecordsFile(p), p.HighScores);
    return true;
}

void ResetHighScoresTable(Program& p) {
    ResetHighScoresFile(RecordsFile(p), p.HighScores);
}
