/*
 * Drives the yes/no dialog and its sending messages through keys, clicks and direct state changes,
 * then reads back the state, sprites and printed text. One object, ExitMenuObj, serves all these
 * states, and its Selected field outlives a single question. Tests therefore set Selected to the
 * opposite of what they expect, or set it after the dialog opens where opening may change it.
 * Plain dialog tests begin in the main menu, while ExitToMenuTest begins with the question already
 * open over a running game. DialogTexts runs one body over a table of states and their expected
 * lines.
 */
#include "menu_fixture.h"

#include "app/window_commands.h"

namespace {

using DialogTest = MenuFixture;

// The leftover YES makes the check meaningful: NO can be lit only if the close command itself
// moves the choice. Compare ChooseExit, which keeps the choice it finds.
TEST_F(DialogTest, CloseCommandAsksWithNoLitAndEnterReturns) {
    P->ExitMenuObj.Selected = dcYes;
    // The window's close button, as the window system reports it and the shell takes it.
    E().reportWindowEvent(engine::WindowEvent::Close);
    HandleWindowEvents(*P);
    ASSERT_EQ(State(), gsConfirmExitGame);
    // The lit sprites are compared by alpha, so frames run first to let them reach their end
    // values of 1 and 0.
    Frame(25);
    const TExitMenu& d = P->ExitMenuObj;
    EXPECT_TRUE(Visible(d.FrameSprite));
    EXPECT_NEAR(E().sprite(d.NoLitSprite).a, 1.0f, 1e-6);
    EXPECT_NEAR(E().sprite(d.YesLitSprite).a, 0.0f, 1e-6);
    const auto text = Printed("Exit The Game?");
    EXPECT_EQ(text.text, "Exit The Game?");
    EXPECT_FLOAT_EQ(text.position.x, -3.5f);
    EXPECT_FLOAT_EQ(text.position.y, 1);
    EXPECT_FLOAT_EQ(text.r, 0.8f);

    Press(scan::Enter);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Visible(d.FrameSprite));
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_FALSE(Restarting(3));
}

TEST_F(DialogTest, YesEndsTheGame) {
    P->MainMenuObj.ChooseExit();
    // Set after ChooseExit and to NO, so that Left has somewhere to go: the move to YES must play
    // the change sound exactly once, counted as a difference from the starts before it.
    P->ExitMenuObj.Selected = dcNo;
    const int before = ChangeSoundStarts();
    Press(scan::Left);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcYes);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    Press(scan::Enter);
    EXPECT_TRUE(Restarting(3));
    EXPECT_TRUE(E().exitRequested());
}

TEST_F(DialogTest, EscInTheExitDialogIsNo) {
    P->MainMenuObj.ChooseExit();
    // With YES lit, an Esc that merely confirmed the lit button would end the game, so this shows
    // that Esc answers NO whatever is selected.
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Esc);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Restarting(3));
}

// Leaves each test in gsConfirmExitToMenu with a game started behind it. The asserts in SetUp are
// fatal, so if either step fails the test body does not run from a wrong state.
class ExitToMenuTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        Press(scan::Enter); // Start
        ASSERT_EQ(State(), gsPlaying);
        Press(scan::Esc);
        ASSERT_EQ(State(), gsConfirmExitToMenu);
    }
};

TEST_F(ExitToMenuTest, EscDuringPlayOpensTheDialogOverTheWorld) {
    EXPECT_TRUE(Visible(P->ExitMenuObj.FrameSprite));
    EXPECT_TRUE(Visible(P->Assets.CursorSprite));
    EXPECT_EQ(Printed("Exit To Menu?").text, "Exit To Menu?");
}

// Esc then Enter plays on: the question that would end the game opens on NO, whatever was
// chosen the last time, and so does "Exit The Game?" when a game asks it.
TEST_F(ExitToMenuTest, TheQuestionsThatEndAGameOpenOnNo) {
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    Frame(25);
    EXPECT_NEAR(E().sprite(P->ExitMenuObj.NoLitSprite).a, 1.0f, 1e-6);
    EXPECT_NEAR(E().sprite(P->ExitMenuObj.YesLitSprite).a, 0.0f, 1e-6);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsPlaying);
    Press(scan::Esc);
    Press(scan::Left); // YES lit, then the question is let go
    ASSERT_EQ(P->ExitMenuObj.Selected, dcYes);
    Press(scan::Esc);
    ASSERT_EQ(State(), gsPlaying);
    Press(scan::Esc);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    Press(scan::Esc);
    // YES is planted while play is on, so the NO found after gsConfirmExitGame opens must come
    // from the opening and not from an earlier answer. Back in the main menu the same planted YES
    // has to survive ChooseExit.
    P->ExitMenuObj.Selected = dcYes;
    P->ChangeState(gsPaused);
    P->ChangeState(gsConfirmExitGame);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo) << "asked in a game";
    P->ChangeState(gsMainMenu);
    P->ExitMenuObj.Selected = dcYes;
    P->MainMenuObj.ChooseExit();
    EXPECT_EQ(P->ExitMenuObj.Selected, dcYes) << "the menu's Exit keeps the choice";
}

TEST_F(ExitToMenuTest, YesWithoutAHighScoreGoesBackToTheMainMenu) {
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_FALSE(Visible(P->ExitMenuObj.FrameSprite));
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_TRUE(Visible(P->Assets.MenuBackgroundSprite));
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
}

TEST_F(ExitToMenuTest, YesWithAHighScoreLeavesTheStateToTheEntryForm) {
    // The score is what separates this from the previous test: the same YES now leads to
    // gsEntryName. The Start sprite must stay hidden, since the dialog may not bring up the main
    // menu over the form.
    Game().SetScore(5000); // above the default table's best
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    EXPECT_EQ(State(), gsEntryName);
    EXPECT_FALSE(Visible(P->ExitMenuObj.FrameSprite));
    EXPECT_FALSE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
}

TEST_F(ExitToMenuTest, NoGoesBackToPlay) {
    P->ExitMenuObj.Selected = dcNo;
    Press(scan::Enter);
    EXPECT_EQ(State(), gsPlaying);
    EXPECT_FALSE(Visible(P->ExitMenuObj.FrameSprite));
    EXPECT_FALSE(Visible(P->Assets.CursorSprite));
}

TEST_F(ExitToMenuTest, ClickOnNoGoesBackToPlay) {
    // This point lies on the NO button; no key is pressed and Selected is not touched, so the
    // click alone gives the answer.
    ClickAt(2.5, -2.5);
    EXPECT_EQ(State(), gsPlaying);
}

// One row of the table: the state to enter, its lines in printing order, and the scale and red
// value shared by all those lines.
struct DialogTextCase {
    uint8_t state;
    std::vector<std::string> lines;
    float scale;
    float red; // the red component of the lines' colour
};

class DialogTexts : public MenuFixture, public ::testing::WithParamInterface<DialogTextCase> {};

TEST_P(DialogTexts, PrintsTheLinesOfTheState) {
    const DialogTextCase& c = GetParam();
    P->ChangeState(c.state);
    Frame();
    // The dialog prints first; the HUD lines may follow over the world.
    auto prints = E().prints();
    // Must come before the resize, which would otherwise pad a short list with empty prints and
    // hide that lines are missing.
    ASSERT_GE(prints.size(), c.lines.size());
    // Dropping everything past the expected count keeps later prints out of the scale and colour
    // checks below.
    prints.resize(c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(prints[i].text, c.lines[i]);
    for (const auto& view : prints) {
        EXPECT_FLOAT_EQ(view.scale.x, c.scale);
        EXPECT_FLOAT_EQ(view.r, c.red);
        // Green follows from red: a row with red 1 expects green 0, a pure warning colour, while a
        // row with 0.8 expects 0.8 in both.
        EXPECT_FLOAT_EQ(view.g, c.red == 1 ? 0 : 0.8f);
    }
}

// The scale belongs to the state and does not follow from the number of lines: both three-line
// questions are here, one at 0.4 and the other at 0.5.
INSTANTIATE_TEST_SUITE_P(
    States, DialogTexts,
    ::testing::Values(DialogTextCase{gsConfirmExitGame, {"Exit The Game?"}, 0.5f, 0.8f},
                      DialogTextCase{gsConfirmExitToMenu, {"Exit To Menu?"}, 0.5f, 0.8f},
                      DialogTextCase{gsConfirmSendResult,
                                     {"Send The Result", "To World's", "Highscores page?"},
                                     0.4f,
                                     0.8f},
                      DialogTextCase{gsConfirmClearScores,
                                     {"Do You Want To", "Clear The High", "Scores Table?"},
                                     0.5f,
                                     0.8f},
                      DialogTextCase{gsSending, {"Please wait..."}, 0.5f, 1},
                      DialogTextCase{gsConnectFailed, {"Can't connect", "to server!"}, 0.4f, 1}));

TEST_F(DialogTest, SendingTakesNoKeysOrClicksAndShowsNoButtons) {
    P->ChangeState(gsSending);
    EXPECT_TRUE(Visible(P->ExitMenuObj.FrameSprite));
    for (Handle b : {P->ExitMenuObj.YesSprite, P->ExitMenuObj.NoSprite}) EXPECT_FALSE(Visible(b));
    // Starting on NO gives each input something to change: Left would light YES, and Enter, Esc or
    // the click on NO would leave the state. Both the state and the choice must come through
    // untouched.
    P->ExitMenuObj.Selected = dcNo;
    Press(scan::Left);
    Press(scan::Enter);
    Press(scan::Esc);
    ClickAt(2.5, -2.5);
    EXPECT_EQ(State(), gsSending);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    // The run fails: the buttons come back with the line that says what YES does.
    P->ChangeState(gsConnectFailed);
    Frame();
    for (Handle b : {P->ExitMenuObj.YesSprite, P->ExitMenuObj.NoSprite}) EXPECT_TRUE(Visible(b));
    EXPECT_EQ(Printed("YES tries again").text, "YES tries again");
}

TEST_F(DialogTest, SendNoShowsTheTable) {
    Press(scan::Enter); // a game is on before its result is sent
    ASSERT_EQ(State(), gsPlaying);
    P->ChangeState(gsConnectFailed);
    // Esc counts as NO here too, but it leads to the high score table and back into the menus, not
    // to the game that was started above.
    Press(scan::Esc);
    EXPECT_EQ(State(), gsHighScores);
    EXPECT_TRUE(Visible(P->RecordsMenuObj.TableSprite));
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_FALSE(Visible(P->ExitMenuObj.FrameSprite));
}

TEST_F(DialogTest, SendYesStartsTheClient) {
    P->ChangeState(gsConfirmSendResult);
    // Chosen after the state change, so that whatever opening the question does to Selected cannot
    // undo it.
    P->ExitMenuObj.Selected = dcYes;
    Press(scan::Enter);
    EXPECT_EQ(State(), gsSending);
    // The service never answers: the run is still under way.
    EXPECT_TRUE(P->OnlineClient.Running());
}

TEST_F(DialogTest, ClearDialogClicksUseTheLowerTopEdge) {
    // A score planted as a marker: it survives the first click if the table was left alone, and is
    // gone once the defaults are restored. Both clicks share x = -1.5, so only their height
    // decides the outcome.
    P->HighScores[0].Score = 123456;
    P->ChangeState(gsConfirmClearScores);
    // Inside the Yes area of the other dialogs, but above this one's click area.
    ClickAt(-1.5, -3.1);
    EXPECT_EQ(P->HighScores[0].Score, 123456);
    EXPECT_EQ(State(), gsConfirmClearScores);
    ClickAt(-1.5, -2.5);
    EXPECT_EQ(P->HighScores, DefaultHighScores());
    EXPECT_EQ(State(), gsHighScores);
}

} // namespace
