/*
 * Checks that every callback of the level and score seams has been put in. Each is listed with its
 * name and whether it is set, and the first empty one is named, so a caller can refuse to start
 * instead of failing later when that callback is needed.
 */
#include "core/seams.h"

#include "core/program.h"

#include <initializer_list>
#include <utility>

// The result points to a string literal, so it stays valid after the list is gone and must not be
// freed.
const char* MissingSeamHandler(const Program& p) {
    const WorldSeam& w = p.World;
    const ScoreSeam& s = p.Scores;
    // An empty std::function converts to false. A handler added to either seam needs a line here
    // too, or its absence goes unnoticed until it is called, which throws std::bad_function_call.
    const std::initializer_list<std::pair<const char*, bool>> handlers = {
        {"World.StartLevel", bool(w.StartLevel)},
        {"World.UpdateWorld", bool(w.UpdateWorld)},
        {"World.SaveGame", bool(w.SaveGame)},
        {"World.LoadGame", bool(w.LoadGame)},
        {"Scores.CheckHighScore", bool(s.CheckHighScore)},
        {"Scores.StoreResult", bool(s.StoreResult)},
        {"Scores.ResetHighScores", bool(s.ResetHighScores)},
        {"Scores.StartSending", bool(s.StartSending)},
        {"Scores.Table.MakeSprites", bool(s.Table.MakeSprites)},
        {"Scores.Table.ShowScreen", bool(s.Table.ShowScreen)},
        {"Scores.Table.HideScreen", bool(s.Table.HideScreen)},
        {"Scores.Table.DrawScreen", bool(s.Table.DrawScreen)},
        {"Scores.ToggleTableButton", bool(s.ToggleTableButton)},
        {"Scores.SelectTableButton", bool(s.SelectTableButton)},
        {"Scores.AskClearTable", bool(s.AskClearTable)},
        {"Scores.OpenWorldPage", bool(s.OpenWorldPage)},
        {"Scores.LeaveTable", bool(s.LeaveTable)},
        {"Scores.TableSelection", bool(s.TableSelection)},
        {"Scores.EntryForm.MakeSprites", bool(s.EntryForm.MakeSprites)},
        {"Scores.EntryForm.ShowScreen", bool(s.EntryForm.ShowScreen)},
        {"Scores.EntryForm.HideScreen", bool(s.EntryForm.HideScreen)},
        {"Scores.EntryForm.DrawScreen", bool(s.EntryForm.DrawScreen)},
        {"Scores.MoveEntrySelection", bool(s.MoveEntrySelection)},
        {"Scores.SelectEntryItem", bool(s.SelectEntryItem)},
        {"Scores.EntrySelection", bool(s.EntrySelection)},
        {"Scores.NameLine", bool(s.NameLine)},
        {"Scores.CountryLine", bool(s.CountryLine)},
    };
    // List order decides the answer: with both SaveGame and NameLine empty, World.SaveGame is
    // named.
    for (const auto& [name, set] : handlers)
        if (!set) return name;
    return nullptr;
}
