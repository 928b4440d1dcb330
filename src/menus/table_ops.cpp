#include "menus/table_ops.h"

#include "menus/screens.h"
#include "scores/records_file.h"

std::filesystem::path RecordsFile(const Screens& p) {
    return p.SavePath("data/records.dat");
}

void LoadHighScores(Screens& p) {
    p.HighScores = LoadHighScoresFile(RecordsFile(p));
}

int32_t HighScorePosition(const Screens& p) {
    return EntryPositionFor(p.HighScores, p.Game.GetScore());
}

bool StoreResultInTable(Screens& p, std::string_view name) {
    if (!InsertResult(p.HighScores, p.EntryPosition, name, p.Game.GetScore())) return false;
    WriteHighScoresFile(RecordsFile(p), p.HighScores);
    p.RecordsMenuObj.NewEntry = p.EntryPosition;
    return true;
}

void ResetHighScoresTable(Screens& p) {
    ResetHighScoresFile(RecordsFile(p), p.HighScores);
    p.RecordsMenuObj.NewEntry = 0;
}
