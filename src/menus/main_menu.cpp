/*
 * Builds the six-button main menu, moves its selection and carries out the chosen item. Items are
 * numbered in screen order while pictures and light levels sit in kButtons order, so HighlightSlot
 * translates between the two. The selection, lit sprites and levels live in P.MainMenu, shared
 * with the code that fades them; only the plain sprites are kept here. MakeSprites must come
 * before showing or hiding, and Choose leads to the same methods that can be called directly.
 */
#include "menus/main_menu.h"

#include "menus/daily_run.h"
#include "menus/menu_common.h"
#include "menus/player_files.h"
#include "menus/screens.h"
#include "scores/score_request.h"

namespace {

struct MainButton {
    uint8_t item;
    const char* passive;
    const char* active;
    TVector2 location;
};

// In the order the pictures are made; HighlightSlot maps items onto it.
constexpr MainButton kButtons[6] = {
    {miStart, "data/PMMStart.png", "data/AMMStart.png", {9, 3}},
    {miOptions, "data/PMMOptions.png", "data/AMMOptions.png", {9.4f, -2}},
    {miHighScores, "data/PMMHigh.png", "data/AMMHigh.png", {9.4f, -4.5f}},
    {miHelp, "data/PMMHelp.png", "data/AMMHelp.png", {9.25f, 0.5f}},
    {miWeb, "data/PMMWeb.png", "data/AMMWeb.png", {9.25f, -7}},
    {miExit, "data/PMMExit.png", "data/AMMExit.png", {9, -9.5f}},
};

constexpr TVector2 kButtonScale{8.75f, 2};
// Options starts lit, so it fades out over the first frames while Start lights up.
constexpr uint8_t kFirstSelected = miStart, kFirstLit = miOptions;

} // namespace

TMainMenu::TMainMenu(Screens& program) : P(program) {}

uint8_t TMainMenu::Selected() const {
    return P.MainMenu.Selected;
}

// An item outside 1 to 6 has no slot and leaves the selection as it was.
void TMainMenu::Select(uint8_t item) {
    if (HighlightSlot(item) >= 0) P.MainMenu.Selected = item;
}

// Help is item 2 but slot 3, so the item number must not be used as an index. An unknown item
// gives 0.
Handle TMainMenu::ActiveSprite(uint8_t item) const {
    int slot = HighlightSlot(item);
    return slot < 0 ? 0 : P.MainMenu.ActiveSprites[slot];
}

double TMainMenu::HighlightOf(uint8_t item) const {
    int slot = HighlightSlot(item);
    return slot < 0 ? 0.0 : P.MainMenu.Highlight[slot];
}

// Eight files in all: six plain pictures, plus the lit Start and Options.
std::vector<std::string> TMainMenu::FirstPictures() {
    std::vector<std::string> files;
    for (const auto& button : kButtons) {
        files.push_back(button.passive);
        if (button.item == kFirstSelected || button.item == kFirstLit)
            files.push_back(button.active);
    }
    return files;
}

void TMainMenu::MakeSprites() {
    for (size_t i = 0; i < std::size(kButtons); ++i)
        PassiveSprites[i] =
            menus::MakeMenuSprite({kButtons[i].passive, kButtonScale, kButtons[i].location});
    for (size_t i = 0; i < std::size(kButtons); ++i)
        P.MainMenu.ActiveSprites[i] =
            menus::MakeMenuSprite({kButtons[i].active, kButtonScale, kButtons[i].location});
    // The selection starts on Start while the Options light starts at 1.0 and the rest at 0, so
    // the first fades have somewhere to go.
    P.MainMenu.Selected = kFirstSelected;
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        P.MainMenu.Highlight[i] = kButtons[i].item == kFirstLit ? 1.0 : 0.0;
        menus::SetLight(P.MainMenu.ActiveSprites[i], P.MainMenu.Highlight[i]);
    }
}

void TMainMenu::ShowScreen() {
    menus::ShowSprites(PassiveSprites);
    menus::ShowSprites(P.MainMenu.ActiveSprites);
}

void TMainMenu::HideScreen() {
    menus::HideSprites(PassiveSprites);
    menus::HideSprites(P.MainMenu.ActiveSprites);
}

// Wraps at both ends: down from Exit (6) gives Start (1), and up from Start gives Exit.
void TMainMenu::MoveSelection(bool up) {
    uint8_t& s = P.MainMenu.Selected;
    if (up)
        s = s <= miStart ? miExit : s - 1;
    else
        s = s >= miExit ? miStart : s + 1;
    menus::PlayChangeSound(P);
}

void TMainMenu::ChooseStart() {
    // A program of no player's games (a chosen seed) has no daily run to offer; one without
    // the player's key offers the choice, and DAILY says why it cannot be.
    if (!P.PlayerGames) return StartGame();
    // A reason left from an earlier daily attempt must not greet the player when the choice opens
    // again.
    P.DailyRefusal.clear();
    P.StartChoiceObj.Selected = scGame;
    P.ChangeState(gsStartChoice);
}

void TMainMenu::StartGame() {
    // Cleared before the level starts, so an earlier daily choice does not turn this game into a
    // daily one.
    P.DailyChosen = false;
    P.ChangeState(gsLevelStart);
}

void TMainMenu::ChooseHelp() {
    P.ChangeState(gsHelp);
}

void TMainMenu::ChooseOptions() {
    P.ChangeState(gsOptions);
    // The options work on a copy, refilled here from the settings in force, whatever an earlier
    // visit left in it.
    P.OptSettings = P.Settings;
}

void TMainMenu::ChooseHighScores() {
    P.ChangeState(gsHighScores);
    // Keeps the highlight on this item even when the method is called without going through the
    // menu.
    P.MainMenu.Selected = miHighScores;
}

void TMainMenu::ChooseWeb() {
    // The world table of the service this game sends its results to.
    OpenPageFromTheGame(P, scores::WorldPageUrl(P.ScoreService), &TRestartRecord::OpenScoresPage);
}

void TMainMenu::ChooseExit() {
    P.ChangeState(gsConfirmExitGame);
}

void TMainMenu::Choose(uint8_t item) {
    using Action = void (*)(TMainMenu&);
    // Indexed by item number, so the order must follow MainMenuItem. Slot 0 is a null pointer,
    // kept from being called by the range check below.
    static constexpr Action kActions[7] = {
        nullptr,
        [](TMainMenu& m) { m.ChooseStart(); },
        [](TMainMenu& m) { m.ChooseHelp(); },
        [](TMainMenu& m) { m.ChooseOptions(); },
        [](TMainMenu& m) { m.ChooseHighScores(); },
        [](TMainMenu& m) { m.ChooseWeb(); },
        [](TMainMenu& m) { m.ChooseExit(); },
    };
    if (item >= miStart && item <= miExit) kActions[item](*this);
}
