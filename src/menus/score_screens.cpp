/*
 * Takes a finished game's result through the entry form into the table. OpenEntryForm decides
 * whether the form opens and prepares it; StoreResult later reads the lines typed there and goes
 * on to the send question.
 */
#include "menus/score_screens.h"

#include "menus/daily_run.h"
#include "menus/screens.h"
#include "menus/table_ops.h"
#include "menus/text_field.h"

#include <algorithm>

void FillEntryCountry(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    // Capped at the size of CountryLine: a stored 12 becomes 10.
    form.CountryLength = std::min<uint8_t>(p.Settings.CountryLength, 10);
    form.CountryLine = p.Settings.Country;
}

bool OpenEntryForm(Screens& p) {
    const int32_t position = HighScorePosition(p);
    // A daily game's result goes to the day's board whatever the local table holds.
    if (position == 0 && !IsDailyGame(p)) return false;
    // 0 here means a daily result with no place in the local table.
    p.EntryPosition = position;
    FillEntryCountry(p);
    p.ChangeState(gsEntryName);
    return true;
}

void OpenEntryFormOrMenus(Screens& p) {
    if (!OpenEntryForm(p)) p.ChangeState(gsMainMenu);
}

void StoreResult(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    EndField({form.NameLength, form.NameLine});
    EndField({form.CountryLength, form.CountryLine});
    StoreResultInTable(p, form.NameText());
    p.Settings.CountryLength = form.CountryLength;
    p.Settings.Country = form.CountryLine;
    p.ChangeState(gsConfirmSendResult);
}

void ResetHighScores(Screens& p) {
    ResetHighScoresTable(p);
    iPrintsHide();
    p.ChangeState(gsHighScores);
}
