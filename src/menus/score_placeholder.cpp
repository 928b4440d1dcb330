/*
 * Gives the score operations bodies that do nothing, so the key handlers can call them without
 * testing whether they are set.
 */
#include "menus/score_placeholder.h"

#include "core/program.h"

void InstallScorePlaceholder(Program& p) {
    ScoreSeam& s = p.Scores;
    const auto nothing = [] {};
    s.CheckHighScore = [] { return false; };
    s.StoreResult = nothing;
    s.ResetHighScores = nothing;
    s.StartSending = nothing;
    s.Table = {nothing, nothing, nothing, nothing};
    s.ToggleTableButton = nothing;
    s.AskClearTable = nothing;
    s.OpenWorldPage = nothing;
    s.LeaveTable = nothing;
    s.TableSelection = [] { return uint8_t{1}; };
    s.EntryForm = {nothing, nothing, nothing, nothing};
    s.MoveEntrySelection = [](bool) {};
    // 0 matches no item, so Enter in EntryFormKeys reaches the default case.
    s.EntrySelection = [] { return uint8_t{0}; };
    s.NameLine = [] { return TextFieldRef{}; };
    s.CountryLine = [] { return TextFieldRef{}; };
}
