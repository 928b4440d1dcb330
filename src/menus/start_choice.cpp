/*
 * Runs the dialog that offers an ordinary game or the daily one. The same object serves two game
 * states, gsStartChoice and gsDailyWait, and both DrawScreen and Back branch on which one is
 * current. Answer and Back pass the decision on through the flags and state of Screens, while
 * DailyRefusal brings back the reason a daily game did not come.
 */
#include "menus/start_choice.h"

#include "menus/daily_run.h"
#include "menus/menu_common.h"
#include "menus/screens.h"

namespace {

// Where the dialog has its YES and NO, and its texts.
constexpr TVector2 kButtonScale{3.2f, 1.6f};
constexpr TVector2 kGameAt{-2, -2.5f}, kDailyAt{2.5f, -2.5f};
constexpr float kTextX = -3.5f, kTextWidest = 7.4f;

void Print(const std::string& text, float y, float scale, Handle font) {
    menus::PrintWithin(text, {kTextX, y}, scale, kTextWidest, font);
}

} // namespace

void TStartChoice::MakeSprites() {
    using menus::MakeMenuSprite;
    GameSprite = MakeMenuSprite({"data/PEMGame.png", kButtonScale, kGameAt});
    DailySprite = MakeMenuSprite({"data/PEMDaily.png", kButtonScale, kDailyAt});
    GameLitSprite = MakeMenuSprite({"data/AEMGame.png", kButtonScale, kGameAt});
    DailyLitSprite = MakeMenuSprite({"data/AEMDaily.png", kButtonScale, kDailyAt});
    // The ring stands at the buttons' height, between their two centres.
    Spinner.MakeSprites({0.2f, -2.5f}, 0.75f);
    Selected = scGame;
    GameLight = 1;
    DailyLight = 0;
    menus::SetLight(GameLitSprite, GameLight);
    menus::SetLight(DailyLitSprite, DailyLight);
}

void TStartChoice::ShowButtons() {
    // Each lit sprite shares its plain one's place and scale, so the two are shown and hidden
    // together and only the lit one's light tells which button is selected.
    const Handle buttons[] = {GameSprite, GameLitSprite, DailySprite, DailyLitSprite};
    menus::ShowSprites(buttons);
}

void TStartChoice::HideButtons() {
    const Handle buttons[] = {GameSprite, GameLitSprite, DailySprite, DailyLitSprite};
    menus::HideSprites(buttons);
}

void TStartChoice::DrawScreen() {
    // The texts are printed afresh on each call, so the last call's must go first.
    iPrintsHide();
    const Handle font = P.Assets.MainFont;
    if (P.GameState() == gsDailyWait) {
        menus::PrintWhite();
        Print("Today's Daily Run", 2.2f, 0.45f, font);
        menus::PrintGrey();
        Print("Please wait...", 1.0f, 0.4f, font);
        Print("ESC goes back", 0.0f, 0.28f, font);
        menus::PrintWhite();
        Spinner.Draw(GetTickCount());
        // The wait leaves the button lights as they were; their fade goes on from there when the
        // choice is drawn again.
        return;
    }
    menus::PrintWhite();
    Print("Which Game?", 2.2f, 0.5f, font);
    if (P.DailyRefusal.empty()) {
        menus::PrintGrey();
        Print("DAILY: the day's levels, the same", 1.05f, 0.3f, font);
        Print("for everyone; the first try counts", 0.45f, 0.3f, font);
    } else {
        iPrintColorSet(1, 0.35f, 0.3f, 1);
        Print("No daily run now:", 1.05f, 0.32f, font);
        Print(P.DailyRefusal, 0.45f, 0.3f, font);
    }
    menus::PrintWhite();
    menus::FadeLight(GameLight, Selected == scGame);
    menus::FadeLight(DailyLight, Selected == scDaily);
    menus::SetLight(GameLitSprite, GameLight);
    menus::SetLight(DailyLitSprite, DailyLight);
}

void TStartChoice::Toggle() {
    // With two buttons a step either way is the same, so no direction is needed. The lights follow
    // in DrawScreen, which fades them towards Selected.
    Selected = Selected == scGame ? scDaily : scGame;
    menus::PlayChangeSound(P);
}

void TStartChoice::Answer(uint8_t choice) {
    // A value that is neither button does nothing. GAME clears DailyChosen before the state
    // changes, so the level start does not find the mark of an earlier daily choice.
    if (choice == scGame) {
        P.DailyChosen = false;
        P.ChangeState(gsLevelStart);
    } else if (choice == scDaily) {
        ChooseDailyRun(P);
    }
}

void TStartChoice::Back() {
    // The player has the game in hand: a daily run of the command line ends nothing now.
    P.DailyLaunch = false;
    if (P.GameState() == gsDailyWait) {
        // Cleared so that the choice comes back with its usual description and not an earlier
        // refusal.
        P.DailyRefusal.clear();
        P.ChangeState(gsStartChoice);
    } else {
        P.ChangeState(gsMainMenu);
    }
}
