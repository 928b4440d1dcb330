#include "menus/score_screens.h"

#include "core/program.h"
#include "scores/sending.h"
#include "scores/table_ops.h"

#include <algorithm>

namespace {

bool CheckHighScore(Program& p) {
    const int32_t position = HighScorePosition(p);
    if (position == 0) return false;
    p.EntryPosition = position;
    TRecordInputMenu& form = p.RecordInputMenuObj;
    form.CountryLength = std::min<uint8_t>(p.Settings.CountryLength, 10);
    form.CountryLine = p.Settings.Country;
    ChangeState(p, gsEntryForm);
    form.ShowEntryForm();
    return true;
}

void StoreResult(Program& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    StoreResultInTable(p, form.NameText());
    p.Settings.CountryLength = form.CountryLength;
    p.Settings.Country = form.CountryLine;
    ChangeState(p, gsConfirmSendResult);
    form.HideEntryForm();
    p.ExitMenuObj.ShowScreen();
}

void ResetHighScores(Program& p) {
    ResetHighScoresTable(p);
    iPrintsHide();
    p.ExitMenuObj.HideScreen();
    ChangeState(p, gsHighScores);
    p.RecordsMenuObj.ShowScreen();
}

} // namespace

void InstallScoreScreens(Program& p) {
    ScoreSeam& s = p.Scores;
    TRecordsMenu& table = p.RecordsMenuObj;
    TRecordInputMenu& form = p.RecordInputMenuObj;
    s.CheckHighScore = [&p] { return CheckHighScore(p); };
    s.StoreResult = [&p] { StoreResult(p); };
    s.ResetHighScores = [&p] { ResetHighScores(p); };
    s.StartSending = [&p, &form] { StartSending(p, form.NameText()); };

    s.Table = {[&table] { table.MakeSprites(); }, [&table] { table.ShowScreen(); },
               [&table] { table.HideScreen(); }, [&table] { table.DrawScreen(); }};
    s.ToggleTableButton = [&table] { table.ToggleButton(); };
    s.SelectTableButton = [&table](uint8_t b) { table.Selection = b; };
    s.AskClearTable = [&table] { table.AskClearTable(); };
    s.OpenWorldPage = [&table] { table.OpenWorldPage(); };
    s.LeaveTable = [&table] { table.LeaveTable(); };
    s.TableSelection = [&table] { return table.Selection; };

    s.EntryForm = {[&form] { form.MakeSprites(); }, [&form] { form.ShowEntryForm(); },
                   [&form] { form.HideEntryForm(); }, [&form] { form.DrawEntryForm(); }};
    s.MoveEntrySelection = [&form](bool up) { form.MoveEntrySelection(up); };
    s.SelectEntryItem = [&form](uint8_t item) { form.SelectItem(item); };
    s.EntrySelection = [&form] { return form.Selection; };
    s.NameLine = [&form] { return TextFieldRef{&form.NameLength, &form.NameLine}; };
    s.CountryLine = [&form] { return TextFieldRef{&form.CountryLength, &form.CountryLine}; };
}
