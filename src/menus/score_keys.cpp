// Keys of the high-score table and the entry form. The screens are reached through the
// program's score seam, which menus/score_screens fills.
#include "core/keyboard.h"
#include "core/program.h"
#include "core/shell.h"
#include "menus/menu_common.h"
#include "menus/menu_input.h"

namespace {

void MoveEntry(Program& p, bool up) {
    p.Scores.MoveEntrySelection(up);
    menus::PlayChangeSound(p);
}

// Up / Down in the three entry states. True when one was pressed.
bool EntryArrows(Program& p) {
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
void EntryTyping(Program& p, const std::function<TextFieldRef()>& line) {
    const int code = LowestClickedKey();
    TextFieldRef field = line();
    if (!field) return;
    if (TypeKey(code, ModifierSet() & modShift, *field.Length, *field.Chars) == TypedKey::Enter)
        ChangeState(p, gsEntryForm);
}

void EntryLineKeys(Program& p, const std::function<TextFieldRef()>& line) {
    const uint8_t state = p.GameState();
    EntryArrows(p);
    if (p.GameState() != state) return;
    if (iKeyClick(scan::Esc)) {
        AbandonEntry(p);
        return;
    }
    EntryTyping(p, line);
}

} // namespace

void AbandonEntry(Program& p) {
    p.Game.HideGameSprites();
    p.Scores.EntryForm.HideScreen();
    p.Game.NewGame();
    ChangeState(p, gsMainMenu);
    p.MainMenuObj.ShowScreen();
    p.InMenus = 1;
    if (p.Settings.MusicOn == 1) PlayMusic(p, "1");
}

void HighScoresKeys(Program& p) {
    ScoreSeam& scores = p.Scores;
    if (iKeyClick(scan::Up) || iKeyClick(scan::Right)) scores.ToggleTableButton();
    if (iKeyClick(scan::Down) || iKeyClick(scan::Left)) scores.ToggleTableButton();
    if (iKeyClick(scan::Enter)) {
        if (scores.TableSelection() == 1)
            scores.AskClearTable();
        else
            scores.OpenWorldPage();
        if (p.GameState() != gsHighScores) return;
    }
    if (iKeyClick(scan::Esc)) scores.LeaveTable();
}

void EntryFormKeys(Program& p) {
    if (iKeyClick(scan::Esc)) {
        AbandonEntry(p);
        return;
    }
    EntryArrows(p);
    if (p.GameState() != gsEntryForm || !iKeyClick(scan::Enter)) return;
    switch (p.Scores.EntrySelection()) {
    case 1:
        ChangeState(p, gsEntryName);
        break;
    case 2:
        ChangeState(p, gsEntryCountry);
        break;
    case 3:
        p.Scores.StoreResult();
        break;
    case 4:
        AbandonEntry(p);
        break;
    default:
        break;
    }
}

void EntryNameKeys(Program& p) {
    EntryLineKeys(p, p.Scores.NameLine);
}

void EntryCountryKeys(Program& p) {
    EntryLineKeys(p, p.Scores.CountryLine);
}
