/*
 * One framed box serves several questions: the current game state picks both the text DrawScreen
 * prints and the pair of handlers Answer calls. MakeSprites has to run first, since showing,
 * hiding and fading all work on the handles it stores. DrawScreen lays the text out afresh and
 * moves the two button highlights towards Selected each time it is called. Most handlers answer by
 * changing the game state, which in turn changes what the dialog asks. The finished game waits in
 * PendingSubmission: a Yes leaves it there, so a failed send can be tried again, and a No drops
 * it.
 */
#include "menus/exit_menu.h"

#include "menus/daily_run.h"
#include "menus/menu_common.h"
#include "menus/music.h"
#include "menus/player_files.h"
#include "menus/score_screens.h"
#include "menus/screens.h"
#include "world/last_run.h"

namespace {

struct DialogLine {
    const char* text;
    float y;
};

// A message for one state. Entries of lines left out of the initializer have a null text, which
// DrawScreen skips, so a one-line question fills only the first.
struct DialogText {
    uint8_t state;
    DialogLine lines[3];
    float scale;
    bool red;
};

// The first row with the current state wins, and a state without a row prints no message. Two
// special wordings below replace a row found here.
constexpr DialogText kTexts[] = {
    {gsConfirmExitGame, {{"Exit The Game?", 1}}, 0.5f, false},
    {gsConfirmExitToMenu, {{"Exit To Menu?", 1}}, 0.5f, false},
    {gsConfirmSendResult,
     {{"Send The Result", 2}, {"To World's", 1}, {"Highscores page?", 0}},
     0.4f,
     false},
    {gsConfirmClearScores,
     {{"Do You Want To", 2}, {"Clear The High", 1}, {"Scores Table?", 0}},
     0.5f,
     false},
    {gsSending, {{"Please wait...", 0}}, 0.5f, true},
    {gsConnectFailed, {{"Can't connect", 1}, {"to server!", 0}}, 0.4f, true},
};
// A daily game's result goes to the day's board.
constexpr DialogText kSendDaily = {
    gsConfirmSendResult, {{"Send The Result", 2}, {"To The Daily", 1}, {"Run's Board?", 0}}, 0.4f,
    false};
// The service answered, but would not take the result.
constexpr DialogText kRefused = {
    gsConnectFailed, {{"Result refused", 1}, {"by the server!", 0}}, 0.4f, true};
// Under the failed send's lines, above the buttons.
constexpr DialogLine kTryAgain = {"YES tries again", -0.75f};
constexpr float kTryAgainScale = 0.3f;

constexpr float kTextX = -3.5f;
// Shared by the plain and the lit picture of a button, so the two coincide and only the light on
// the upper one shows the choice.
constexpr TVector2 kButtonScale{3.2f, 1.6f};
constexpr TVector2 kYesAt{-2, -2.5f}, kNoAt{2.5f, -2.5f};

// The Yes and No of each state that has them.
struct DialogAnswers {
    uint8_t state;
    void (TExitMenu::*yes)();
    void (TExitMenu::*no)();
};

} // namespace

// Each call makes five new sprites and gives their handles to the caller; no copy is kept here.
DialogSprites MakeDialogSprites() {
    using menus::MakeMenuSprite;
    DialogSprites d;
    d.frame = MakeMenuSprite({"data/Query.png", {8, 6}, {0.2f, -1}});
    d.yes = MakeMenuSprite({"data/PEMYes.png", kButtonScale, kYesAt});
    d.no = MakeMenuSprite({"data/PEMNo.png", kButtonScale, kNoAt});
    d.yesLit = MakeMenuSprite({"data/AEMYes.png", kButtonScale, kYesAt});
    d.noLit = MakeMenuSprite({"data/AEMNo.png", kButtonScale, kNoAt});
    return d;
}

void TExitMenu::MakeSprites() {
    const DialogSprites d = MakeDialogSprites();
    FrameSprite = d.frame;
    YesSprite = d.yes;
    NoSprite = d.no;
    YesLitSprite = d.yesLit;
    NoLitSprite = d.noLit;
    Selected = dcYes;
    // No starts lit and fades out while Yes lights up.
    YesHighlight = 0;
    NoHighlight = 1;
    menus::SetLight(YesLitSprite, YesHighlight);
    menus::SetLight(NoLitSprite, NoHighlight);
}

void TExitMenu::ShowScreen() {
    iSpriteShow(FrameSprite);
}

void TExitMenu::HideScreen() {
    iSpriteHide(FrameSprite);
}

// Lit and plain pictures are shown together; which button looks chosen depends on the light levels
// set in DrawScreen, not on what is visible.
void TExitMenu::ShowButtons() {
    const Handle buttons[] = {YesSprite, YesLitSprite, NoSprite, NoLitSprite};
    menus::ShowSprites(buttons);
}

void TExitMenu::HideButtons() {
    const Handle buttons[] = {YesSprite, YesLitSprite, NoSprite, NoLitSprite};
    menus::HideSprites(buttons);
}

void TExitMenu::DrawScreen() {
    // The old text goes before the new is printed, so lines from the previous state or frame do
    // not pile up under it.
    iPrintsHide();
    menus::PrintGrey();
    const uint8_t state = P.GameState();
    const DialogText* text = nullptr;
    for (const DialogText& t : kTexts)
        if (t.state == state && !text) text = &t;
    // These two checks come after the table search because they override its result. With
    // gsConnectFailed and SendRefused set, the search finds "Can't connect" and this line swaps in
    // "Result refused"; the hint at y -0.75 is printed in either case.
    if (state == gsConnectFailed && P.SendRefused) text = &kRefused;
    if (state == gsConfirmSendResult && IsDailyGame(P)) text = &kSendDaily;
    if (text) {
        if (text->red) iPrintColorSet(1, 0, 0, 1);
        for (const DialogLine& line : text->lines)
            if (line.text)
                iPrint(line.text, {kTextX, line.y}, {text->scale, text->scale}, 0.1f,
                       P.Assets.MainFont);
        if (text->red) iPrintColorSet(1, 1, 1, 1);
    }
    // A hint, not part of the warning: in the dialog's usual grey.
    if (state == gsConnectFailed) {
        menus::PrintGrey();
        iPrint(kTryAgain.text, {kTextX, kTryAgain.y}, {kTryAgainScale, kTryAgainScale}, 0.1f,
               P.Assets.MainFont);
    }
    // The fade follows Selected, so a toggle needs to change only that value and the pictures
    // catch up here.
    menus::FadeLight(YesHighlight, Selected == dcYes);
    menus::FadeLight(NoHighlight, Selected == dcNo);
    menus::SetLight(YesLitSprite, YesHighlight);
    menus::SetLight(NoLitSprite, NoHighlight);
}

void TExitMenu::ToggleChoice() {
    if (Selected == dcYes)
        Selected = dcNo;
    else if (Selected == dcNo)
        Selected = dcYes;
    menus::PlayChangeSound(P);
}

void TExitMenu::ExitGameYes() {
    P.Interrupt(3);
}

void TExitMenu::ExitGameNo() {
    iPrintsHide();
    P.ChangeState(gsMainMenu);
}

// Closes the recording with the score reached, then writes it out, and only then looks at the
// score table. When OpenEntryForm returns true this method leaves the state alone and just starts
// the music.
void TExitMenu::ExitToMenuYes() {
    // The game ends here: its recording goes with its result.
    P.Run.End(RunEnd::Left, P.Game.GetScore());
    WriteLastRun(P);
    // A score that enters the table is typed in first, with the menu's track already on.
    if (OpenEntryForm(P))
        PlayMusic(P, "1");
    else
        P.ChangeState(gsMainMenu);
}

void TExitMenu::ExitToMenuNo() {
    iPrintsHide();
    P.ChangeState(gsPlaying);
}

void TExitMenu::ClearScoresYes() {
    ResetHighScores(P);
}

void TExitMenu::ClearScoresNo() {
    iPrintsHide();
    P.ChangeState(gsHighScores);
}

// Answers gsConnectFailed as well as the first question. PendingSubmission is not touched, so a
// retry has the same game to send.
void TExitMenu::SendResultYes() {
    P.ChangeState(gsSending);
}

// The finished game goes; the local table shows where the result went.
void TExitMenu::SendResultNo() {
    P.PendingSubmission.reset();
    iPrintsHide();
    P.ChangeState(gsHighScores);
}

// Looks up the row of the current state and calls the handler for the choice. A state without a
// row, such as gsSending, or a choice other than dcYes and dcNo does nothing. The search ends at
// the matching row, so a state set by the handler is not answered in the same call.
void TExitMenu::Answer(uint8_t choice) {
    static constexpr DialogAnswers kAnswers[] = {
        {gsConfirmExitGame, &TExitMenu::ExitGameYes, &TExitMenu::ExitGameNo},
        {gsConfirmClearScores, &TExitMenu::ClearScoresYes, &TExitMenu::ClearScoresNo},
        {gsConfirmExitToMenu, &TExitMenu::ExitToMenuYes, &TExitMenu::ExitToMenuNo},
        {gsConfirmSendResult, &TExitMenu::SendResultYes, &TExitMenu::SendResultNo},
        {gsConnectFailed, &TExitMenu::SendResultYes, &TExitMenu::SendResultNo},
    };
    for (const DialogAnswers& a : kAnswers) {
        if (a.state != P.GameState()) continue;
        if (choice == dcYes) (this->*a.yes)();
        if (choice == dcNo) (this->*a.no)();
        return;
    }
}
