// Hover and clicks of the main menu, options, help and dialog, with their hit areas.
#include "menus/hit_area.h"
#include "menus/menu_common.h"
#include "menus/menu_input.h"
#include "menus/name_taken.h"
#include "menus/score_screens.h"
#include "menus/screens.h"

namespace {

// Main-menu items 1..6 in screen order.
constexpr HitArea kMainMenuAreas[] = {
    {3.4, 15, 2, 3.5},       {4.3, 14.4, -0.6, 1},    {5.1, 13.7, -3, -1.3},
    {5.1, 13.7, -5.6, -3.8}, {4.3, 14.4, -8.1, -6.3}, {3.4, 15, -10.6, -8.8},
};

// Options lines 1..7 (hover; the country, the hide key and Controls are also the click
// areas of the two fields and of the Controls button). The screen shake's line (7) lies
// between the sound line and the country's field.
constexpr HitArea kOptionsLines[] = {
    {-14, 0, 3.2, 4.1},    {-14, 0, 1.2, 2.4},      {-14, 0, -0.8, 0.2},  {-14, 0, -5.2, -3.3},
    {-13, -1, -7.6, -6.4}, {-10.5, -3.5, -9.4, -8}, {-14, 0, -2.7, -1.7},
};

// The Controls screen: the two key columns of each action line, and Defaults.
constexpr double kControlsTop = 3.3, kControlsStep = 1.05;
constexpr HitArea kControlsSlots[] = {{-10.8, -7.6, 0, 0}, {-7.6, -4.4, 0, 0}};
constexpr HitArea kControlsLine = {-15.5, 0, 0, 0};
// Defaults is printed a little below where a line after the actions would be.
constexpr double kControlsDefaultsTop =
    kControlsTop - kControlsStep * (kControlsDefaultsLine - 1) - 0.4;
constexpr HitArea kControlsDefaults = {-15.5, -11, kControlsDefaultsTop - 0.7,
                                       kControlsDefaultsTop + 0.5};

// The action line (1..9) under the pointer, 0 when none.
int ControlsLineAt(double x, double y) {
    for (int line = 1; line <= caCount; ++line) {
        const double top = kControlsTop - kControlsStep * (line - 1);
        if (HitArea{kControlsLine.x1, kControlsLine.x2, top - 0.7, top + 0.3}.Contains(x, y))
            return line;
    }
    return 0;
}

// The key column under the pointer on an action line: 0 or 1, -1 when none.
int ControlsSlotAt(double x) {
    for (int slot = 0; slot < 2; ++slot)
        if (x > kControlsSlots[slot].x1 && x < kControlsSlots[slot].x2) return slot;
    return -1;
}

struct OptionsButtonArea {
    OptionsButton button;
    HitArea area;
};

constexpr OptionsButtonArea kOptionsButtons[] = {
    {obWindow, {-9.1, -5.8, 2.9, 4.4}},  {obFull, {-5.1, -1.2, 2.9, 4.4}},
    {obMusicOn, {-7.6, -6, 0.9, 2.1}},   {obMusicOff, {-5.1, -2.1, 0.9, 2.1}},
    {obSoundOn, {-7.6, -6, -0.8, 0.2}},  {obSoundOff, {-5.1, -2.1, -0.8, 0.2}},
    {obShakeOn, {-7.6, -6, -2.7, -1.7}}, {obShakeOff, {-5.1, -2.1, -2.7, -1.7}},
};

// Help buttons by their number: 1 Next, 2 Previous.
constexpr HitArea kHelpButtons[] = {{-7, -2, -9, -6.7}, {-13, -7.8, -9, -6.7}};

// Dialog buttons by their number: 1 Yes, 2 No. Clicks in the clear-table dialog take
// a lower top edge.
constexpr HitArea kDialogButtons[] = {{-3, 0, -3.3, -2}, {1, 4, -3.3, -2}};
constexpr HitArea kClearDialogClicks[] = {{-3, 0, -3, -2}, {1, 4, -3, -2}};

// Table buttons by their number: 1 Clear, 2 View, 3 WORLD SCORES under them.
constexpr HitArea kTableButtons[] = {
    {-13.8, -8, -9, -7}, {-6.6, -1, -9, -7}, {-14, -1, -11.4, -9.8}};

// The world view: its rows (1..10), its two tabs and LOCAL SCORES, where it draws them.
HitArea WorldRowArea(int row) {
    const double top = WorldRowY(row);
    return {kWorldRowLeft, kWorldRowRight, top - 0.65, top + 0.25};
}
int WorldRowAt(double x, double y) {
    for (int row = 1; row <= static_cast<int>(scores::kBoardRows); ++row)
        if (WorldRowArea(row).Contains(x, y)) return row;
    return 0;
}
int WorldTabAt(double x, double y) {
    for (uint8_t tab : {wtWeek, wtYesterday})
        if (HitArea{kWorldTabX[tab] - kWorldTabHalfWidth, kWorldTabX[tab] + kWorldTabHalfWidth,
                    kWorldTabY - 0.65, kWorldTabY + 0.25}
                .Contains(x, y))
            return tab + 1;
    return 0;
}
constexpr HitArea kWorldLocalBar = kTableButtons[2];

// Entry-form items by their number: 1 name line, 2 country line, 3 OK, 4 CANCEL: the
// fields and the buttons' plates as the form draws them.
constexpr HitArea AreaRound(TVector2 centre, TVector2 half) {
    return {centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y};
}
constexpr HitArea kEntryItems[] = {
    AreaRound(entry_form::kNameField, entry_form::kFieldHalf),
    AreaRound(entry_form::kCountryField, entry_form::kFieldHalf),
    AreaRound(entry_form::kOkButton, entry_form::kButtonHalf),
    AreaRound(entry_form::kCancelButton, entry_form::kButtonHalf),
};

uint8_t MainMenuItemAt(double x, double y) {
    return static_cast<uint8_t>(AreaAt(kMainMenuAreas, x, y));
}

// Beside a side screen the main-menu item under the pointer becomes the selected one,
// silently.
void SelectMainMenuItemAt(Screens& p, double x, double y) {
    if (uint8_t item = MainMenuItemAt(x, y)) p.MainMenuObj.Select(item);
}

} // namespace

void MainMenuHover(Screens& p, double x, double y) {
    TMainMenu& menu = p.MainMenuObj;
    const uint8_t item = MainMenuItemAt(x, y);
    if (item != 0 && item != menu.Selected()) {
        menu.Select(item);
        menus::PlayChangeSound(p);
    }
    menu.HideScreen();
    menu.ShowScreen();
}

void MainMenuClick(Screens& p, double x, double y) {
    p.MainMenuObj.Choose(MainMenuItemAt(x, y));
}

void OptionsHover(Screens& p, double x, double y) {
    TOptMenu& opt = p.OptMenuObj;
    const uint8_t before = opt.Selected;
    if (int line = AreaAt(kOptionsLines, x, y)) opt.Selected = static_cast<uint8_t>(line);
    // Up then down: re-places the underline on the line.
    opt.MoveSelection(true);
    opt.MoveSelection(false);
    if (opt.Selected != before) menus::PlayChangeSound(p);
    SelectMainMenuItemAt(p, x, y);
}

void OptionsClick(Screens& p, double x, double y) {
    TOptMenu& opt = p.OptMenuObj;
    for (const OptionsButtonArea& b : kOptionsButtons) {
        if (b.area.Contains(x, y)) {
            opt.SetButton(b.button);
            return;
        }
    }
    if (kOptionsLines[olCountry - 1].Contains(x, y)) {
        p.ChangeState(gsOptionsCountryEdit);
        return;
    }
    if (kOptionsLines[olHideKey - 1].Contains(x, y)) {
        p.ChangeState(gsOptionsKeyWait);
        return;
    }
    if (kOptionsLines[olControls - 1].Contains(x, y)) {
        p.ControlsMenuObj.Open();
        return;
    }
    const uint8_t item = MainMenuItemAt(x, y);
    if (item != 0 && item != miOptions) {
        opt.ApplyOptions();
        p.MainMenuObj.Choose(item);
    }
}

void ControlsHover(Screens& p, double x, double y) {
    TControlsMenu& controls = p.ControlsMenuObj;
    const uint8_t before = controls.Selected;
    const int slotBefore = controls.Slot;
    if (const int line = ControlsLineAt(x, y)) {
        controls.Selected = static_cast<uint8_t>(line);
        if (const int slot = ControlsSlotAt(x); slot >= 0) controls.Slot = slot;
    } else if (kControlsDefaults.Contains(x, y)) {
        controls.Selected = kControlsDefaultsLine;
    }
    // The key being waited for stays the one chosen.
    if (p.GameState() == gsControlsKeyWait) {
        controls.Selected = before;
        controls.Slot = slotBefore;
    }
    if (controls.Selected != before || controls.Slot != slotBefore) menus::PlayChangeSound(p);
    SelectMainMenuItemAt(p, x, y);
}

void ControlsClick(Screens& p, double x, double y) {
    TControlsMenu& controls = p.ControlsMenuObj;
    p.ChangeState(gsControls); // a click ends a wait for a key
    if (const int line = ControlsLineAt(x, y)) {
        if (const int slot = ControlsSlotAt(x); slot >= 0) {
            controls.Selected = static_cast<uint8_t>(line);
            controls.Slot = slot;
            p.ChangeState(gsControlsKeyWait);
        }
        return;
    }
    if (kControlsDefaults.Contains(x, y)) {
        controls.Selected = kControlsDefaultsLine;
        controls.RestoreDefaults();
        return;
    }
    if (const uint8_t item = MainMenuItemAt(x, y)) p.MainMenuObj.Choose(item);
}

void HelpHover(Screens& p, double x, double y) {
    THelpMenu& help = p.HelpMenuObj;
    if (int button = AreaAt(kHelpButtons, x, y); button != 0 && button != help.Selected) {
        help.Selected = static_cast<uint8_t>(button);
        menus::PlayChangeSound(p);
    }
    SelectMainMenuItemAt(p, x, y);
}

void HelpClick(Screens& p, double x, double y) {
    switch (AreaAt(kHelpButtons, x, y)) {
    case hbNext:
        p.HelpMenuObj.TurnPage(true);
        return;
    case hbPrevious:
        p.HelpMenuObj.TurnPage(false);
        return;
    default:
        p.MainMenuObj.Choose(MainMenuItemAt(x, y));
        return;
    }
}

void HighScoresHover(Screens& p, double x, double y) {
    TRecordsMenu& table = p.RecordsMenuObj;
    if (int button = AreaAt(kTableButtons, x, y); button != 0 && button != table.Selection) {
        table.Selection = static_cast<uint8_t>(button);
        menus::PlayChangeSound(p);
    }
    SelectMainMenuItemAt(p, x, y);
}

void HighScoresClick(Screens& p, double x, double y) {
    switch (AreaAt(kTableButtons, x, y)) {
    case 1:
        p.RecordsMenuObj.AskClearTable();
        return;
    case 2:
        p.RecordsMenuObj.OpenWorldPage();
        return;
    case 3:
        p.RecordsMenuObj.OpenWorldScores();
        return;
    default:
        p.MainMenuObj.Choose(MainMenuItemAt(x, y));
        return;
    }
}

void WorldScoresHover(Screens& p, double x, double y) {
    TWorldScoresMenu& world = p.WorldScoresObj;
    const int before = world.Row;
    if (world.Fetching) return;
    if (const int row = WorldRowAt(x, y); row != 0 && row <= static_cast<int>(world.Shown().size()))
        world.FocusRow(row);
    else if (kWorldLocalBar.Contains(x, y))
        world.Row = 0;
    if (world.Row != before) menus::PlayChangeSound(p);
    SelectMainMenuItemAt(p, x, y);
}

void WorldScoresClick(Screens& p, double x, double y) {
    TWorldScoresMenu& world = p.WorldScoresObj;
    if (world.Fetching) return;
    if (const int row = WorldRowAt(x, y);
        row != 0 && row <= static_cast<int>(world.Shown().size())) {
        world.FocusRow(row);
        world.Watch(row);
    } else if (const int tab = WorldTabAt(x, y)) {
        world.SwitchTab(static_cast<uint8_t>(tab - 1));
    } else if (kWorldLocalBar.Contains(x, y)) {
        world.ToLocalTable();
    } else if (world.Status == TWorldScoresMenu::Boards::Offline &&
               HitArea{-15.7, 2.4, -6.6, 6.2}.Contains(x, y)) {
        world.Open(); // a click on the notice tries again
    } else if (const uint8_t item = MainMenuItemAt(x, y)) {
        p.OnlineClient.CancelRunFetch();
        p.MainMenuObj.Choose(item);
    }
}

void StartChoiceHover(Screens& p, double x, double y) {
    if (int button = AreaAt(kDialogButtons, x, y))
        p.StartChoiceObj.Selected = static_cast<uint8_t>(button);
}

void StartChoiceClick(Screens& p, double x, double y) {
    if (int button = AreaAt(kDialogButtons, x, y))
        p.StartChoiceObj.Answer(static_cast<uint8_t>(button));
}

void EntryFormHover(Screens& p, double x, double y) {
    const int item = AreaAt(kEntryItems, x, y);
    if (item == 0) return;
    const bool changed = item != p.RecordInputMenuObj.Selection;
    p.RecordInputMenuObj.SelectItem(static_cast<uint8_t>(item));
    if (changed) menus::PlayChangeSound(p);
}

void EntryFormClick(Screens& p, double x, double y) {
    switch (const int item = AreaAt(kEntryItems, x, y)) {
    case 1:
    case 2:
        p.RecordInputMenuObj.SelectItem(static_cast<uint8_t>(item));
        return;
    case 3:
        StoreResult(p);
        return;
    case 4:
        AbandonEntry(p);
        return;
    default:
        return;
    }
}

void NameTakenHover(Screens& p, double x, double y) {
    const int item = AreaAt(kEntryItems, x, y);
    if (item != 0 && item != eiCountry) SelectRenamingItem(p, static_cast<uint8_t>(item));
}

void NameTakenClick(Screens& p, double x, double y) {
    switch (AreaAt(kEntryItems, x, y)) {
    case eiName:
        SelectRenamingItem(p, eiName);
        return;
    case eiOk:
        SendUnderNewName(p);
        return;
    case eiCancel:
        GiveUpSending(p);
        return;
    default:
        return;
    }
}

void DialogHover(Screens& p, double x, double y) {
    if (int button = AreaAt(kDialogButtons, x, y))
        p.ExitMenuObj.Selected = static_cast<uint8_t>(button);
}

void DialogClick(Screens& p, double x, double y) {
    const bool clearing = p.GameState() == gsConfirmClearScores;
    if (int button = clearing ? AreaAt(kClearDialogClicks, x, y) : AreaAt(kDialogButtons, x, y))
        p.ExitMenuObj.Answer(static_cast<uint8_t>(button));
}
