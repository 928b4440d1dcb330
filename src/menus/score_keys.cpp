// Keys of the high-score table and the entry form.
#include "core/keys.h"
#include "core/play_keys.h"
#include "menus/menu_common.h"
#include "menus/menu_input.h"
#include "menus/name_taken.h"
#include "menus/score_screens.h"
#include "menus/screens.h"
#include "menus/text_field.h"

namespace {

void MoveEntry(Screens& p, bool up) {
    p.RecordInputMenuObj.MoveEntrySelection(up);
    menus::PlayChangeSound(p);
}

// Up / Down in the three entry states. True when one was pressed.
bool EntryArrows(Screens& p) {
    // Up and Down are both looked at, so a call that finds both clicked makes two moves.
    bool moved = false;
    for (bool up : {true, false}) {
        if (iKeyClick(up ? scan::Up : scan::Down)) {
            MoveEntry(p, up);
            moved = true;
        }
    }
    return moved;
}

// Typing into the name or the country line; Enter ends it.
void EntryTyping(Screens& p, uint8_t& length, std::array<char, 10>& chars) {
    // The line is edited in place through these references, so Enter has nothing to copy and only
    // changes the state.
    if (p.RecordInputMenuObj.Typing.Type({length, chars}) == TypedKey::Enter)
        p.ChangeState(gsEntryForm);
}

void EntryLineKeys(Screens& p, uint8_t& length, std::array<char, 10>& chars) {
    // An arrow may move the selection into another state. The state is compared afterwards so that
    // Esc and typed letters meant for the new one don't act on the line just left.
    const uint8_t state = p.GameState();
    EntryArrows(p);
    if (p.GameState() != state) return;
    if (iKeyClick(scan::Esc)) {
        AbandonEntry(p);
        return;
    }
    EntryTyping(p, length, chars);
}

} // namespace

void AbandonEntry(Screens& p) {
    // Nothing is stored on this way out: neither the table nor the settings are touched, and the
    // typed name stays in the form.
    p.ChangeState(gsMainMenu);
}

void HighScoresKeys(Screens& p) {
    TRecordsMenu& table = p.RecordsMenuObj;
    if (EitherClicked(scan::Up, scan::Down)) table.MoveRow();
    // With two buttons in the row, Left and Right do the same; both clicked in one call cancel
    // out.
    if (iKeyClick(scan::Right)) table.ToggleButton();
    if (iKeyClick(scan::Left)) table.ToggleButton();
    if (iKeyClick(scan::Enter)) {
        if (table.Selection == tbClear)
            table.AskClearTable();
        else if (table.Selection == tbView)
            table.OpenWorldPage();
        else
            table.OpenWorldScores();
        // Once Enter has led to another state, Esc must not also run LeaveTable over it. If the
        // state is unchanged, Esc is still read.
        if (p.GameState() != gsHighScores) return;
    }
    if (iKeyClick(scan::Esc)) table.LeaveTable();
}

void WorldScoresKeys(Screens& p) {
    TWorldScoresMenu& world = p.WorldScoresObj;
    // Read before the Fetching test, so that Esc works during the wait too.
    if (iKeyClick(scan::Esc)) {
        world.Back();
        return;
    }
    // While a run's recording comes, the view waits for it (or for Esc).
    if (world.Fetching) return;
    for (bool up : {true, false})
        if (iKeyClick(up ? scan::Up : scan::Down)) world.MoveFocus(up);
    if (iKeyClick(scan::Left)) world.SwitchTab(wtWeek);
    if (iKeyClick(scan::Right)) world.SwitchTab(wtYesterday);
    if (iKeyClick(scan::Enter)) world.Activate();
}

void EntryFormKeys(Screens& p) {
    if (iKeyClick(scan::Esc)) {
        AbandonEntry(p);
        return;
    }
    EntryArrows(p);
    // The state is tested first: after an arrow has left the form, Enter isn't even asked for
    // here.
    if (p.GameState() != gsEntryForm || !iKeyClick(scan::Enter)) return;
    switch (p.RecordInputMenuObj.Selection) {
    case eiName:
        p.ChangeState(gsEntryName);
        break;
    case eiCountry:
        p.ChangeState(gsEntryCountry);
        break;
    case eiOk:
        StoreResult(p);
        break;
    case eiCancel:
        AbandonEntry(p);
        break;
    default:
        break;
    }
}

void SelectRenamingItem(Screens& p, uint8_t item) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    // Choosing the selected item again plays no sound and doesn't reopen the typing.
    if (item == form.Selection) return;
    form.Selection = item;
    if (item == eiName) form.Typing.Open();
    menus::PlayChangeSound(p);
}

void NameTakenKeys(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    if (iKeyClick(scan::Esc)) {
        GiveUpSending(p);
        return;
    }
    // The name line, SEND and CANCEL, in the order Down goes through them.
    constexpr uint8_t kOrder[] = {eiName, eiOk, eiCancel};
    // At most one move a call, and the return keeps typing and Enter out of the call that moved.
    for (bool up : {true, false}) {
        if (!iKeyClick(up ? scan::Up : scan::Down)) continue;
        // The search stops at the last index, so a selection missing from kOrder, such as
        // eiCountry, counts as CANCEL.
        size_t at = 0;
        while (at + 1 < std::size(kOrder) && kOrder[at] != form.Selection) ++at;
        // Going up adds 2 rather than subtracting 1, since the unsigned index would wrap below 0.
        // Up from the name gives (0 + 2) % 3 = 2, CANCEL; Down from CANCEL gives (2 + 1) % 3 = 0,
        // the name.
        SelectRenamingItem(p, kOrder[(at + (up ? std::size(kOrder) - 1 : 1)) % std::size(kOrder)]);
        return;
    }
    if (form.Selection == eiName) {
        // Enter in the name line sends straight away, without a stop at SEND.
        if (form.Typing.Type({form.NameLength, form.NameLine}) == TypedKey::Enter)
            SendUnderNewName(p);
    } else if (iKeyClick(scan::Enter)) {
        form.Selection == eiOk ? SendUnderNewName(p) : GiveUpSending(p);
    }
}

void EntryNameKeys(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    EntryLineKeys(p, form.NameLength, form.NameLine);
}

void EntryCountryKeys(Screens& p) {
    TRecordInputMenu& form = p.RecordInputMenuObj;
    EntryLineKeys(p, form.CountryLength, form.CountryLine);
}
