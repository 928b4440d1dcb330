// Keys of the main menu, options, help and dialog states. Within a state the rows run
// in order, each on its own key, until one of them leaves the state.
#include "core/keys.h"
#include "core/play_keys.h"
#include "menus/key_names.h"
#include "menus/menu_input.h"
#include "menus/music.h"
#include "menus/player_files.h"
#include "menus/screens.h"
#include "menus/text_field.h"

namespace {

// Ends the typing or the key wait: back to the options lines, applied.
void BackToOptions(Screens& p, bool moveUp) {
    p.ChangeState(gsOptions);
    // Up and Down both move the selection up here.
    if (moveUp) p.OptMenuObj.MoveSelection(true);
    p.OptMenuObj.ApplyOptions();
}

} // namespace

void MainMenuKeys(Screens& p) {
    TMainMenu& menu = p.MainMenuObj;
    for (bool up : {true, false}) {
        if (iKeyClick(up ? scan::Up : scan::Down)) {
            menu.MoveSelection(up);
            menu.HideScreen();
            menu.ShowScreen();
        }
    }
    if (iKeyClick(scan::Enter)) {
        menu.Choose(menu.Selected());
        return;
    }
    if (iKeyClick(scan::Esc)) menu.ChooseExit();
}

void OptionsKeys(Screens& p) {
    TOptMenu& opt = p.OptMenuObj;
    if (iKeyClick(scan::Esc)) {
        opt.LeaveOptions();
        return;
    }
    if (iKeyClick(scan::Up)) opt.MoveSelection(true);
    if (iKeyClick(scan::Down)) opt.MoveSelection(false);
    if (EitherClicked(scan::Left, scan::Right) && opt.Selected == olDisplayMode) {
        opt.FlipLine(opt.Selected);
        opt.ApplyOptions();
    }
    // The screen shake: Left, Right or Enter flips it, kept at once.
    if (opt.Selected == olShake &&
        (EitherClicked(scan::Left, scan::Right) || iKeyClick(scan::Enter))) {
        opt.FlipLine(olShake);
        return;
    }
    if (opt.Selected == olMusic || opt.Selected == olSound) {
        if (iKeyClick(scan::Left)) opt.StepLevel(opt.Selected, -1);
        if (iKeyClick(scan::Right)) opt.StepLevel(opt.Selected, +1);
    }
    if (p.GameState() != gsOptions || !iKeyClick(scan::Enter)) return;
    if (opt.Selected <= olSound)
        opt.FlipLine(opt.Selected);
    else if (opt.Selected == olCountry)
        p.ChangeState(gsOptionsCountryEdit);
    else if (opt.Selected == olHideKey)
        p.ChangeState(gsOptionsKeyWait);
    else if (opt.Selected == olControls)
        p.ControlsMenuObj.Open();
}

void ControlsKeys(Screens& p) {
    TControlsMenu& controls = p.ControlsMenuObj;
    if (iKeyClick(scan::Esc)) {
        controls.Leave();
        return;
    }
    if (iKeyClick(scan::Up)) controls.MoveSelection(true);
    if (iKeyClick(scan::Down)) controls.MoveSelection(false);
    if (EitherClicked(scan::Left, scan::Right) && controls.Selected <= caCount) controls.MoveSlot();
    if (iKeyClick(scan::Enter)) controls.Choose();
}

void ControlsKeyWaitKeys(Screens& p) {
    // Esc cancels; every other key that can play is taken, the menus' own keys too
    // (they keep working in the menus whatever is bound).
    if (iKeyClick(scan::Esc)) {
        p.ChangeState(gsControls);
        return;
    }
    if (const int code = LowestClickedKey()) p.ControlsMenuObj.Bind(code);
}

void CountryEditKeys(Screens& p) {
    if (iKeyClick(scan::Esc)) {
        p.OptMenuObj.LeaveOptions();
        return;
    }
    TSettings& s = p.OptSettings;
    if (p.OptMenuObj.CountryField.Type({s.CountryLength, s.Country}) == TypedKey::Enter)
        BackToOptions(p, false);
    else if (EitherClicked(scan::Up, scan::Down))
        BackToOptions(p, true);
}

void KeyWaitKeys(Screens& p) {
    const int code = LowestClickedKey();
    if (IsBindableKey(code)) {
        const int held = ModifierSet();
        TSettings& s = p.OptSettings;
        s.BossKey = static_cast<uint16_t>(code);
        s.BossAlt = held & modAlt ? 1 : 0;
        s.BossShift = held & modShift ? 1 : 0;
        s.BossCtrl = held & modCtrl ? 1 : 0;
        BackToOptions(p, false);
    } else if (code == scan::Up || code == scan::Down) {
        BackToOptions(p, true);
    } else if (code == scan::Enter) {
        BackToOptions(p, false);
    }
}

void HelpKeys(Screens& p) {
    THelpMenu& help = p.HelpMenuObj;
    if (EitherClicked(scan::Left, scan::Right)) help.ToggleButton();
    if (iKeyClick(scan::Enter)) help.TurnSelected();
    if (iKeyClick(scan::Esc)) help.LeaveHelp();
}

void StartChoiceKeys(Screens& p) {
    TStartChoice& choice = p.StartChoiceObj;
    if (EitherClicked(scan::Up, scan::Down) || EitherClicked(scan::Left, scan::Right))
        choice.Toggle();
    if (iKeyClick(scan::Enter)) {
        choice.Answer(choice.Selected);
        return;
    }
    if (iKeyClick(scan::Esc)) choice.Back();
}

void DailyWaitKeys(Screens& p) {
    if (iKeyClick(scan::Esc)) p.StartChoiceObj.Back();
}

void DialogKeys(Screens& p) {
    TExitMenu& dialog = p.ExitMenuObj;
    if (EitherClicked(scan::Up, scan::Down) || EitherClicked(scan::Left, scan::Right))
        dialog.ToggleChoice();
    if (iKeyClick(scan::Enter)) {
        dialog.AnswerSelected();
        return;
    }
    if (iKeyClick(scan::Esc)) dialog.Answer(dcNo);
}
