/*
 * Keeps the high-score table in memory and its file in step. Changes are made to p.HighScores and
 * written out at once, and each write's result goes through Written, which raises or clears the
 * player's warning. Storing and renaming both rely on p.EntryPosition, a place counted from 1, and
 * on the game's score still being the one that earned it.
 */
#include "menus/table_ops.h"

#include "menus/notice.h"
#include "menus/screens.h"
#include "scores/records_file.h"

std::filesystem::path RecordsFile(const Screens& p) {
    return p.SavePath("data/records.dat");
}

void LoadHighScores(Screens& p) {
    p.HighScores = LoadHighScoresFile(p.Files(), RecordsFile(p));
}

int32_t HighScorePosition(const Screens& p) {
    return EntryPositionFor(p.HighScores, p.Game.GetScore());
}

namespace {

// The table in memory stands whatever became of its file; the player is told when the file
// could not be written, until a later write succeeds.
void Written(Screens& p, bool written) {
    if (!written)
        WarnUntilReplaced(p, "The high-score table could not be saved");
    else if (p.Notice.warning)
        p.Notice = {};
}

} // namespace

bool StoreResultInTable(Screens& p, std::string_view name) {
    // A refused insert returns before the write, so the file and NewEntry stay as they were.
    if (!InsertResult(p.HighScores, p.EntryPosition, name, p.Game.GetScore())) return false;
    Written(p, WriteHighScoresFile(p.Files(), RecordsFile(p), p.HighScores));
    p.RecordsMenuObj.NewEntry = p.EntryPosition;
    return true;
}

void RenameStoredResult(Screens& p, std::string_view name) {
    if (p.EntryPosition < 1 || p.EntryPosition > kHighScoreCount) return;
    THighScoreEntry& e = p.HighScores[static_cast<size_t>(p.EntryPosition - 1)];
    // The place alone does not prove the entry is this result; a different score there means it
    // must keep its name.
    if (e.Score != p.Game.GetScore()) return;
    // A longer name is cut to the entry's room, and NameLength says how many characters count, so
    // old ones beyond it need no clearing.
    e.NameLength = static_cast<uint8_t>(std::min(name.size(), e.Name.size()));
    std::copy_n(name.begin(), e.NameLength, e.Name.begin());
    Written(p, WriteHighScoresFile(p.Files(), RecordsFile(p), p.HighScores));
}

void ResetHighScoresTable(Screens& p) {
    Written(p, ResetHighScoresFile(p.Files(), RecordsFile(p), p.HighScores));
    p.RecordsMenuObj.NewEntry = 0;
}
