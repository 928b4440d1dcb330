// How a frame, a key and a click find their handler: EngineRun (shell/frame.cpp) runs its
// fixed steps in order, and each step looks up the row of the state as it stands at that
// moment, so a step that changes the state changes what the later steps do. The keyboard
// handler first takes the keys of every state (the hide key, Alt+Tab, Alt+Enter), then
// calls the row's `keys`; the mouse handlers call the row's `hover` when the pointer
// moved and its `click` when the first button went down, with the pointer in world units.
// The screen step calls `draw`; the state's flags (core/game_state.cpp) decide the sounds,
// the cursor's animation, the fires, the HUD and the main menu's highlights.
#include "shell/state_table.h"
#include "shell/loading_bar.h"

#include "core/game_state.h"
#include "menus/daily_run.h"
#include "menus/menu_input.h"
#include "menus/music.h"
#include "menus/name_taken.h"
#include "menus/player_games.h"
#include "menus/score_screens.h"
#include "menus/sending.h"
#include "shell/engine_init.h"
#include "shell/keyboard.h"
#include "shell/layers.h"
#include "shell/shell.h"
#include "shell/timers.h"
#include "shell/watch_run.h"
#include "view/hud.h"
#include "view/world_ops.h"

#include <array>
#include <string>
#include <utility>

namespace {

// The menus' handlers take the screens' context; the table's steps take the shell's.
template <void (*Step)(Screens&)> void Menu(Shell& p) {
    Step(p);
}
template <void (*Step)(Screens&, double, double)> void Menu(Shell& p, double x, double y) {
    Step(p, x, y);
}

// What a state that has no screen, keys, pointer areas, enter or start step of its own
// does there: written out in its row, so that a handler left out is caught at start-up.
void Nothing(Shell&) {}
void NoPointer(Shell&, double, double) {}
void NoEnter(Shell&, uint8_t) {}

// The main menu prints nothing of its own: the notice under it is printed anew each frame.
void DrawMainMenu(Shell&) {
    iPrintsHide();
}
void DrawOptions(Shell& p) {
    p.OptMenuObj.DrawScreen();
}
void DrawControls(Shell& p) {
    p.ControlsMenuObj.DrawScreen();
}
void DrawHelp(Shell& p) {
    p.HelpMenuObj.DrawScreen();
}
void DrawDialog(Shell& p) {
    p.ExitMenuObj.DrawScreen();
}
void DrawHighScores(Shell& p) {
    p.RecordsMenuObj.DrawScreen();
}
void DrawEntryForm(Shell& p) {
    p.RecordInputMenuObj.DrawEntryForm();
}
void DrawStartChoice(Shell& p) {
    p.StartChoiceObj.DrawScreen();
}
void DrawWorldScores(Shell& p) {
    p.WorldScoresObj.DrawScreen();
}
// The score the game ended with, on the game-over picture (after a restart too, from the
// result that came back without the world).
void DrawGameOver(Shell& p) {
    iPrintsHide();
    iPrintColorSet(1, 0.85f, 0.6f, 1);
    iPrintCentered("SCORE " + std::to_string(p.Game.GetScore()), {0, -90}, {1, 1}, 1.0f,
                   p.Assets.MainFont, 0);
    iPrintColorSet(1, 1, 1, 1);
}

// The level caption runs for two seconds; the death wait for one, then the game-over
// picture for two more.
void StartCaption(Shell& p, uint8_t) {
    EnableTimer(p, 5);
}
void StartDeathWait(Shell& p, uint8_t) {
    EnableTimer(p, 6);
}
void StartGameOverWait(Shell& p, uint8_t) {
    EnableTimer(p, 7);
}
// A game begins from the menus: the menu's pictures wait out the game in their files
// (decoded again when next shown), the world is made once, the game's track plays, and its
// seed comes from the player's game number.
void BeginGame(Shell& p, uint8_t from) {
    if (!HasStateFlag(from, kMenus)) return;
    iPrintsHide();
    p.engine.letGoOfPictures(p.MainMenuObj.PassiveSprites);
    p.engine.letGoOfPictures(p.MainMenu.ActiveSprites);
    PlayMusic(p, "2");
    if (p.Game.WorldReady == 0) SetUpWorld(p);
    p.InMenus = 0;
    BeginRun(p, p.engine.ticks(), TakeGameOrigin(p));
}
// A line opens for typing: keys held as it opens type nothing until they are let go.
void OpenCountryField(Shell& p, uint8_t) {
    p.OptMenuObj.CountryField.Open();
}
void OpenEntryLine(Shell& p, uint8_t) {
    p.RecordInputMenuObj.Typing.Open();
}
// A question whose YES ends the game under way opens on NO: Enter, pressed at once, plays on.
void AskOnNo(Shell& p, uint8_t) {
    p.ExitMenuObj.Selected = dcNo;
}
void AskOnNoInAGame(Shell& p, uint8_t from) {
    if (HasStateFlag(from, kInGame)) AskOnNo(p, from);
}
void AskAgainOnNo(Shell& p) {
    AskOnNo(p, gsConfirmExitToMenu);
}
// The online client's run starts as the dialog says "Please wait...".
void SendResult(Shell& p, uint8_t) {
    StartSending(p);
}

// A level that was about to start starts now.
void StartPendingLevel(Shell& p) {
    SetUpWorld(p);
    StartLevel(p, [&p] { NextBarStep(p); });
    p.ChangeState(gsPlaying);
}
// A restart taken while waiting for a key comes back to the screen, not to the wait.
void BackToControls(Shell& p) {
    p.ChangeState(gsControls);
}
// The entry form comes back typing the name, with the country of the settings as it opened
// with (no saved game keeps the one being typed).
void BackToNameLine(Shell& p) {
    FillEntryCountry(p);
    p.ChangeState(gsEntryName);
}
// A restart taken while a wait was running brings back no timer, and the sending client
// is gone: start the wait again, or send again (the same submission if it had gone out).
void ResumeDeathWait(Shell& p) {
    ShowLastLifeLost(p);
    EnableTimer(p, 6);
}
void ResumeGameOverWait(Shell& p) {
    ShowLastLifeLost(p);
    EnableTimer(p, 7);
}
void ResumeSending(Shell& p) {
    StartSending(p);
}
// The name refused is typed anew; the service's words did not come back with the state.
void DrawRenaming(Shell& p) {
    DrawNameTaken(p);
}
void BackToRenaming(Shell& p) {
    p.RecordInputMenuObj.Selection = eiName;
    p.RecordInputMenuObj.Typing.Open();
}
// A restart taken while the daily game was asked for asks again (one that came before it
// is kept, and begins at once); the world view asks for its boards afresh.
void AskDailyAgain(Shell& p) {
    ChooseDailyRun(p);
}
void ReopenWorldScores(Shell& p) {
    p.WorldScoresObj.Open();
}

using enum CloseAction;

constexpr uint16_t kMenuScreen = lyMenuBackground | lyMainMenu | lyCursor;
constexpr uint16_t kOverWorld = lyWorld | lyCursor;

// clang-format off
constexpr StateRow kStates[] = {
//   state                 layers
//       draw            keys                       hover                     click                     enter              restore             close
    {gsPlaying,            lyWorld,
         Nothing,        PlayingKeys,               NoPointer,                NoPointer,                NoEnter,           Nothing,            KeepAndQuit},
    {gsMainMenu,           kMenuScreen,
         DrawMainMenu,   Menu<MainMenuKeys>,        Menu<MainMenuHover>,      Menu<MainMenuClick>,      NoEnter,           Nothing,            AskToExit},
    {gsOptions,            kMenuScreen | lyOptions,
         DrawOptions,    Menu<OptionsKeys>,         Menu<OptionsHover>,       Menu<OptionsClick>,       NoEnter,           Nothing,            AskToExit},
    {gsHelp,               kMenuScreen | lyHelp,
         DrawHelp,       Menu<HelpKeys>,            Menu<HelpHover>,          Menu<HelpClick>,          NoEnter,           Nothing,            AskToExit},
    {gsOptionsCountryEdit, kMenuScreen | lyOptions,
         DrawOptions,    Menu<CountryEditKeys>,     Menu<OptionsHover>,       Menu<OptionsClick>,       OpenCountryField,  Nothing,            AskToExit},
    {gsOptionsKeyWait,     kMenuScreen | lyOptions,
         DrawOptions,    Menu<KeyWaitKeys>,         Menu<OptionsHover>,       Menu<OptionsClick>,       NoEnter,           Nothing,            AskToExit},
    {gsControls,           kMenuScreen | lyControls,
         DrawControls,   Menu<ControlsKeys>,        Menu<ControlsHover>,      Menu<ControlsClick>,      NoEnter,           Nothing,            AskToExit},
    {gsControlsKeyWait,    kMenuScreen | lyControls,
         DrawControls,   Menu<ControlsKeyWaitKeys>, Menu<ControlsHover>,      Menu<ControlsClick>,      NoEnter,           BackToControls,     AskToExit},
    {gsConfirmExitGame,    kMenuScreen | lyDialog | lyDialogButtons,
         DrawDialog,     Menu<DialogKeys>,          Menu<DialogHover>,        Menu<DialogClick>,        AskOnNoInAGame,    Nothing,            Ignore},
    {gsHighScores,         kMenuScreen | lyTable,
         DrawHighScores, Menu<HighScoresKeys>,      Menu<HighScoresHover>,    Menu<HighScoresClick>,    NoEnter,           Nothing,            AskToExit},
    {gsConfirmClearScores, kMenuScreen | lyTable | lyDialog | lyDialogButtons,
         DrawDialog,     Menu<DialogKeys>,          Menu<DialogHover>,        Menu<DialogClick>,        NoEnter,           Nothing,            AskToExit},
    {gsPaused,             lyWorld,
         Nothing,        PausedKeys,                NoPointer,                NoPointer,                NoEnter,           Nothing,            KeepAndQuit},
    {gsLevelIntro,         0,
         Nothing,        Nothing,                   NoPointer,                NoPointer,                StartCaption,      StartPendingLevel,  KeepAndQuit},
    {gsConfirmExitToMenu,  kOverWorld | lyDialog | lyDialogButtons,
         DrawDialog,     Menu<DialogKeys>,          Menu<DialogHover>,        Menu<DialogClick>,        AskOnNo,           AskAgainOnNo,       KeepAndQuit},
    {gsLevelStart,         lyLoading,
         Nothing,        Nothing,                   NoPointer,                NoPointer,                BeginGame,         StartPendingLevel,  KeepAndQuit},
    {gsEntryForm,          kOverWorld | lyEntryForm,
         DrawEntryForm,  Menu<EntryFormKeys>,       Menu<EntryFormHover>,     Menu<EntryFormClick>,     NoEnter,           BackToNameLine,     KeepAndQuit},
    {gsEntryName,          kOverWorld | lyEntryForm,
         DrawEntryForm,  Menu<EntryNameKeys>,       Menu<EntryFormHover>,     Menu<EntryFormClick>,     OpenEntryLine,     BackToNameLine,     KeepAndQuit},
    {gsEntryCountry,       kOverWorld | lyEntryForm,
         DrawEntryForm,  Menu<EntryCountryKeys>,    Menu<EntryFormHover>,     Menu<EntryFormClick>,     OpenEntryLine,     BackToNameLine,     KeepAndQuit},
    {gsHeroDead,           lyWorld | lyGameOver,
         DrawGameOver,   Nothing,                   NoPointer,                NoPointer,                StartDeathWait,    ResumeDeathWait,    KeepAndQuit},
    {gsConfirmSendResult,  kOverWorld | lyDialog | lyDialogButtons,
         DrawDialog,     Menu<DialogKeys>,          Menu<DialogHover>,        Menu<DialogClick>,        NoEnter,           Nothing,            KeepAndQuit},
    {gsGameOver,           lyWorld | lyGameOver,
         DrawGameOver,   Nothing,                   NoPointer,                NoPointer,                StartGameOverWait, ResumeGameOverWait, KeepAndQuit},
    {gsSending,            kOverWorld | lyDialog,
         DrawDialog,     Nothing,                   NoPointer,                NoPointer,                SendResult,        ResumeSending,     KeepAndQuit},
    {gsConnectFailed,      kOverWorld | lyDialog | lyDialogButtons,
         DrawDialog,     Menu<DialogKeys>,          Menu<DialogHover>,        Menu<DialogClick>,        NoEnter,           Nothing,            KeepAndQuit},
    {gsNameTaken,          kOverWorld | lyEntryForm,
         DrawRenaming,   Menu<NameTakenKeys>,       Menu<NameTakenHover>,     Menu<NameTakenClick>,     OpenEntryLine,     BackToRenaming,     KeepAndQuit},
    {gsStartChoice,        kMenuScreen | lyDialog | lyStartChoice,
         DrawStartChoice, Menu<StartChoiceKeys>,    Menu<StartChoiceHover>,   Menu<StartChoiceClick>,   NoEnter,           Nothing,            AskToExit},
    {gsDailyWait,          kMenuScreen | lyDialog | lyDailyWait,
         DrawStartChoice, Menu<DailyWaitKeys>,      NoPointer,                NoPointer,                NoEnter,           AskDailyAgain,      AskToExit},
    {gsWorldScores,        kMenuScreen | lyWorldScores,
         DrawWorldScores, Menu<WorldScoresKeys>,    Menu<WorldScoresHover>,   Menu<WorldScoresClick>,   NoEnter,           ReopenWorldScores,  AskToExit},
    {gsWatchingRun,        lyWorld,
         DrawWatchingRun, WatchingRunKeys,          NoPointer,                NoPointer,                BeginWatchingRun,  BackToWorldScores,  AskToExit},
};
// clang-format on

// A value no row names: nothing per state, and the window can still be closed.
constexpr StateRow kUnknown = {0,         0,       Nothing, Nothing,  NoPointer,
                               NoPointer, NoEnter, Nothing, AskToExit};

const std::array<const StateRow*, 256>& RowsByState() {
    static const std::array<const StateRow*, 256> rows = [] {
        std::array<const StateRow*, 256> r{};
        for (const StateRow& row : kStates) r[row.state] = &row;
        return r;
    }();
    return rows;
}

} // namespace

const StateRow& StateRowOf(uint8_t state) {
    const StateRow* row = RowsByState()[state];
    return row ? *row : kUnknown;
}

std::string IncompleteStateTable() {
    for (uint8_t state : AllStates()) {
        const StateRow* row = RowsByState()[state];
        const std::string name = StateName(state);
        if (!row) return "the state " + name + " has no row";
        const std::pair<const char*, bool> steps[] = {
            {"draw", row->draw != nullptr},   {"keys", row->keys != nullptr},
            {"hover", row->hover != nullptr}, {"click", row->click != nullptr},
            {"enter", row->enter != nullptr}, {"restore", row->restore != nullptr},
        };
        for (const auto& [step, set] : steps)
            if (!set) return "the state " + name + " has no " + step + " step";
    }
    return {};
}
