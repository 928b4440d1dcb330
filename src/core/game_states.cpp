// The state table: one row per game state, everything the state does.
//
// How a frame, a key and a click find their handler: EngineRun (core/frame.cpp) runs its
// fixed steps in order, and each step looks up the row of the state as it stands at that
// moment, so a step that changes the state changes what the later steps do. The keyboard
// handler first takes the keys of every state (the hide key, Alt+Tab, Alt+Enter), then
// calls the row's `keys`; the mouse handlers call the row's `hover` when the pointer
// moved and its `click` when the first button went down, with the pointer in world units.
// The screen step calls `draw`; the flags decide the sounds, the cursor, the fires, the
// HUD and the main menu's highlights. The engine start calls `restore` for the state the
// program starts in, and the shell asks `close` what the window's close command does.
// Adding a state, or changing what one does, means editing its row and its handlers.
#include "core/game_state.h"

#include "core/keyboard.h"
#include "core/program.h"
#include "core/shell.h"
#include "menus/menu_input.h"

#include <array>
#include <string>
#include <utility>

namespace {

// What a state that has no screen, keys, pointer areas or start screen of its own does
// there: written out in its row, so that a handler left out is caught at start-up.
void Nothing(Program&) {}
void NoPointer(Program&, double, double) {}

void DrawOptions(Program& p) {
    p.OptMenuObj.DrawScreen();
}
void DrawControls(Program& p) {
    p.ControlsMenuObj.DrawScreen();
}
void DrawHelp(Program& p) {
    p.HelpMenuObj.DrawScreen();
}
void DrawDialog(Program& p) {
    p.ExitMenuObj.DrawScreen();
}
void DrawHighScores(Program& p) {
    p.Scores.Table.DrawScreen();
}
void DrawEntryForm(Program& p) {
    p.Scores.EntryForm.DrawScreen();
}
// The score the game ended with, on the game-over picture (after a restart too, from the
// result that came back without the world).
void DrawGameOver(Program& p) {
    iPrintsHide();
    iPrintColorSet(1, 0.85f, 0.6f, 1);
    iPrintCentered("SCORE " + std::to_string(p.Game.GetScore()), {0, -90}, {1, 1}, 1.0f,
                   p.Assets.MainFont, 0);
    iPrintColorSet(1, 1, 1, 1);
}

void ShowMainMenu(Program& p) {
    p.MainMenuObj.ShowScreen();
}
// The options, help and high-score screens stand beside the main menu's column.
void ShowOptions(Program& p) {
    p.MainMenuObj.ShowScreen();
    p.OptMenuObj.ShowScreen();
}
// A restart taken while waiting for a key comes back to the screen, not to the wait.
void ShowControls(Program& p) {
    p.MainMenuObj.ShowScreen();
    ChangeState(p, gsControls);
    p.ControlsMenuObj.ShowScreen();
}
void ShowHelp(Program& p) {
    p.MainMenuObj.ShowScreen();
    p.HelpMenuObj.ShowScreen();
}
void ShowDialog(Program& p) {
    p.ExitMenuObj.ShowScreen();
}
void ShowHighScores(Program& p) {
    p.MainMenuObj.ShowScreen();
    p.Scores.Table.ShowScreen();
}
// The entry form puts the state to gsEntryName as it comes up.
void ShowEntryForm(Program& p) {
    p.Scores.EntryForm.ShowScreen();
}

// The world that LoadGame brought back comes on screen.
void ShowWorld(Program& p) {
    p.Game.ShowGameSprites();
}
void ShowWorldUnderDialog(Program& p) {
    p.ExitMenuObj.ShowScreen();
    p.Game.ShowGameSprites();
}
// A level that was about to start starts now.
void StartPendingLevel(Program& p) {
    p.Game.SetUpWorld();
    p.World.StartLevel();
    ChangeState(p, gsPlaying);
    p.Game.ShowGameSprites();
}
// A restart taken while a wait was running brings back no timer, and the sending client
// is gone: start the wait again, or offer the send once more.
void ResumeDeathWait(Program& p) {
    iSpriteShow(p.Assets.GameOverSprite);
    EnableTimer(p, 6);
}
void ResumeGameOverWait(Program& p) {
    iSpriteShow(p.Assets.GameOverSprite);
    EnableTimer(p, 7);
}
void OfferSendAgain(Program& p) {
    ChangeState(p, gsConnectFailed);
    iSpriteShow(p.Assets.MenuBackgroundSprite); // no world came back to stand behind it
    p.ExitMenuObj.ShowScreen();
}

using enum CloseAction;

constexpr uint16_t kPlay = kHeroSounds | kRailway | kCursorStill | kWorldOnScreen |
                           kDispatchPrints | kInGame | kCursorHiddenAtStart;
constexpr uint16_t kPause =
    kCursorStill | kWorldOnScreen | kDispatchPrints | kInGame | kCursorHiddenAtStart;

// clang-format off
constexpr StateRow kStates[] = {
//   state                 name                     flags
//       draw             keys              hover            click            restore             close
    {gsPlaying,            "playing",               kPlay,
         Nothing,         PlayingKeys,      NoPointer,       NoPointer,         ShowWorld,          Ignore},
    {gsMainMenu,           "main menu",             kMainMenuOnScreen,
         Nothing,         MainMenuKeys,     MainMenuHover,   MainMenuClick,   ShowMainMenu,       AskToExit},
    {gsOptions,            "options",               kMainMenuOnScreen,
         DrawOptions,     OptionsKeys,      OptionsHover,    OptionsClick,    ShowOptions,        AskToExit},
    {gsHelp,               "help",                  kMainMenuOnScreen,
         DrawHelp,        HelpKeys,         HelpHover,       HelpClick,       ShowHelp,           AskToExit},
    {gsOptionsCountryEdit, "options country edit",  0,
         DrawOptions,     CountryEditKeys,  OptionsHover,    OptionsClick,    ShowOptions,        AskToExit},
    {gsOptionsKeyWait,     "options key wait",      0,
         DrawOptions,     KeyWaitKeys,      OptionsHover,    OptionsClick,    ShowOptions,        AskToExit},
    {gsControls,           "controls",              kMainMenuOnScreen,
         DrawControls,    ControlsKeys,     ControlsHover,   ControlsClick,   ShowControls,       AskToExit},
    {gsControlsKeyWait,    "controls key wait",     0,
         DrawControls,    ControlsKeyWaitKeys, ControlsHover, ControlsClick,  ShowControls,       AskToExit},
    {gsConfirmExitGame,    "confirm exit game",     0,
         DrawDialog,      DialogKeys,       DialogHover,     DialogClick,     ShowDialog,         Ignore},
    {gsHighScores,         "high scores",           kMainMenuOnScreen,
         DrawHighScores,  HighScoresKeys,   HighScoresHover, HighScoresClick, ShowHighScores,     AskToExit},
    {gsConfirmClearScores, "confirm clear scores",  0,
         DrawDialog,      DialogKeys,       DialogHover,     DialogClick,     ShowDialog,         AskToExit},
    {gsPaused,             "paused",                kPause,
         Nothing,         PausedKeys,       NoPointer,       NoPointer,         ShowWorld,          Ignore},
    {gsLevelIntro,         "level intro",           kCursorStill | kDispatchPrints | kInGame | kCursorHiddenAtStart,
         Nothing,         Nothing,          NoPointer,       NoPointer,         StartPendingLevel,  Ignore},
    {gsConfirmExitToMenu,  "confirm exit to menu",  kRailway | kWorldOnScreen | kInGame | kCursorHiddenAtStart,
         DrawDialog,      DialogKeys,       DialogHover,     DialogClick,     ShowWorldUnderDialog, Ignore},
    {gsLevelStart,         "level start",           kDispatchPrints | kInGame | kCursorHiddenAtStart,
         Nothing,         Nothing,          NoPointer,       NoPointer,         StartPendingLevel,  Ignore},
    {gsEntryForm,          "entry form",            kInGame | kGameEnd,
         DrawEntryForm,   EntryFormKeys,    EntryFormHover,  EntryFormClick,    ShowEntryForm,      Ignore},
    {gsEntryName,          "entry name",            kInGame | kGameEnd,
         DrawEntryForm,   EntryNameKeys,    EntryFormHover,  EntryFormClick,    ShowEntryForm,      Ignore},
    {gsEntryCountry,       "entry country",         kInGame | kGameEnd,
         DrawEntryForm,   EntryCountryKeys, EntryFormHover,  EntryFormClick,    ShowEntryForm,      Ignore},
    {gsHeroDead,           "hero dead",             kCursorStill | kCursorHiddenAtStart | kGameEnd,
         DrawGameOver,    Nothing,          NoPointer,       NoPointer,         ResumeDeathWait,    Ignore},
    {gsConfirmSendResult,  "confirm send result",   kInGame | kGameEnd,
         DrawDialog,      DialogKeys,       DialogHover,     DialogClick,     ShowDialog,         Ignore},
    {gsGameOver,           "game over",             kInGame | kCursorHiddenAtStart | kGameEnd,
         DrawGameOver,    Nothing,          NoPointer,       NoPointer,         ResumeGameOverWait, Ignore},
    {gsSending,            "sending",               kGameEnd,
         DrawDialog,      Nothing,          NoPointer,       NoPointer,         OfferSendAgain,     Ignore},
    {gsConnectFailed,      "connect failed",        kInGame | kGameEnd,
         DrawDialog,      DialogKeys,       DialogHover,     DialogClick,     ShowDialog,         Ignore},
};
// clang-format on

// A value no row names: nothing per state, and the window can still be closed.
constexpr StateRow kUnknown = {0,         "unknown", 0,       Nothing,  Nothing,
                               NoPointer, NoPointer, Nothing, AskToExit};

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

bool KnownState(uint8_t state) {
    return RowsByState()[state] != nullptr;
}

std::string IncompleteStateRow() {
    for (const StateRow& row : kStates) {
        const std::pair<const char*, bool> steps[] = {
            {"draw", row.draw != nullptr},       {"keys", row.keys != nullptr},
            {"hover", row.hover != nullptr},     {"click", row.click != nullptr},
            {"restore", row.restore != nullptr},
        };
        for (const auto& [step, set] : steps)
            if (!set) return std::string("the state ") + row.name + " has no " + step + " step";
    }
    return {};
}
