#include "menu_fixture.h"

namespace {

using MainMenuTest = MenuFixture;

TEST_F(MainMenuTest, OpensOnStartWithOptionsLitFadingOut) {
    TMainMenu& m = P->MainMenuObj;
    ASSERT_EQ(State(), gsMainMenu);
    EXPECT_EQ(m.Selected(), miStart);
    EXPECT_TRUE(Visible(m.ActiveSprite(miStart)));
    // One frame has run: Options went down and Start up by one step.
    EXPECT_NEAR(m.HighlightOf(miOptions), 0.95, 1e-9);
    EXPECT_NEAR(m.HighlightOf(miStart), 0.05, 1e-9);
    // With the frame already run this makes 20 steps of 0.05, exactly one full fade.
    Frame(19);
    EXPECT_NEAR(m.HighlightOf(miOptions), 0.0, 1e-9);
    EXPECT_NEAR(m.HighlightOf(miStart), 1.0, 1e-9);
    EXPECT_NEAR(E().sprite(m.ActiveSprite(miStart)).a, 1.0f, 1e-6);
    // Further frames must not push the highlight past 1.
    Frame(5);
    EXPECT_NEAR(m.HighlightOf(miStart), 1.0, 1e-9);
}

TEST_F(MainMenuTest, UpAndDownWrapWithTheChangeSound) {
    TMainMenu& m = P->MainMenuObj;
    const int before = ChangeSoundStarts();
    // Start is the first item, so Up wraps to Exit and Down from there comes back.
    Press(scan::Up);
    EXPECT_EQ(m.Selected(), miExit);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    Press(scan::Down);
    EXPECT_EQ(m.Selected(), miStart);
    EXPECT_EQ(ChangeSoundStarts(), before + 2);
    // The old item fades down while the new one comes up.
    Frame(20);
    Press(scan::Down);
    // Both values are read after the press, so the next frame alone accounts for the difference.
    const double help = m.HighlightOf(miHelp), start = m.HighlightOf(miStart);
    Frame();
    EXPECT_GT(m.HighlightOf(miHelp), help);
    EXPECT_LT(m.HighlightOf(miStart), start);
}

// Switching the sound off silences the change but must not block it.
TEST_F(MainMenuTest, NoChangeSoundWithSoundOff) {
    P->Settings.SoundOn = 0;
    const int before = ChangeSoundStarts();
    Press(scan::Up);
    EXPECT_EQ(P->MainMenuObj.Selected(), miExit);
    EXPECT_EQ(ChangeSoundStarts(), before);
}

// The number of Down presses from Start, and the state Enter then leads to. The web item is the
// one that stays in the main menu.
struct ItemCase {
    int downs;
    uint8_t state;
};

class MainMenuEnter : public MenuFixture, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(MainMenuEnter, ReachesTheItemsState) {
    for (int i = 0; i < GetParam().downs; ++i) Press(scan::Down);
    Press(scan::Enter);
    EXPECT_EQ(State(), GetParam().state);
}

// Start builds the level in the same frame and plays it.
INSTANTIATE_TEST_SUITE_P(Items, MainMenuEnter,
                         ::testing::Values(ItemCase{0, gsPlaying}, ItemCase{1, gsHelp},
                                           ItemCase{2, gsOptions}, ItemCase{3, gsHighScores},
                                           ItemCase{4, gsMainMenu},
                                           ItemCase{5, gsConfirmExitGame}));

TEST_F(MainMenuTest, StartLeavesTheMenus) {
    Press(scan::Enter);
    EXPECT_EQ(P->InMenus, 0);
    EXPECT_FALSE(Visible(P->Assets.MenuBackgroundSprite));
    EXPECT_FALSE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_FALSE(Visible(P->Assets.CursorSprite));
    EXPECT_TRUE(E().sound(P->Assets.GameMusic).playing);
    EXPECT_FALSE(E().sound(P->Assets.MenuMusic).playing);
}

TEST_F(MainMenuTest, EscAsksToExit) {
    Press(scan::Esc);
    EXPECT_EQ(State(), gsConfirmExitGame);
    EXPECT_TRUE(Visible(P->ExitMenuObj.FrameSprite));
}

// Web opens the world table of the service the game is set to send to, no placeholder.
TEST_F(MainMenuTest, WebInAWindowMinimizesAndOpensTheWorldPageOfTheScoreService) {
    for (int i = 0; i < 4; ++i) Press(scan::Down);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_EQ(E().windowState(), engine::WindowState::Minimized);
    ASSERT_EQ(openedPages.size(), 1u);
    EXPECT_EQ(openedPages[0], service.Url() + "/cgi/version.pl?prg=Korvanta&show&type=0");
    EXPECT_FALSE(std::filesystem::exists(saveRoot / "data/boss.dat"));
}

// The game goes down only once the opener is seen to work: ended well, or still running a
// moment later (waiting on the browser it started). One that cannot start or that fails
// leaves the game on screen, and a notice says so.
TEST_F(MainMenuTest, WebGoesDownOnlyOnceTheOpenerWorks) {
    const struct {
        int opener;
        bool down;
    } cases[] = {
        {0, true},
        {RecordingDesktop::kOpenerRuns, true},
        {3, false}, // xdg-open: no tool to open it with
        {RecordingDesktop::kNoOpener, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        E().restoreWindow();
        desktop.opener = c.opener;
        P->MainMenuObj.Select(miWeb);
        testing::internal::CaptureStderr();
        Press(scan::Enter);
        if (c.opener == RecordingDesktop::kOpenerRuns) {
            EXPECT_EQ(E().windowState(), engine::WindowState::Normal) << "not before it is seen";
            Frame(100);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(E().windowState() == engine::WindowState::Minimized, c.down);
        EXPECT_EQ(State(), gsMainMenu);
        engine::PrintView notice; // the letters, printed over their rim
        for (const auto& p : E().prints())
            if (p.text == "The web page could not be opened") notice = p;
        EXPECT_EQ(notice.text.empty(), c.down);
        if (!c.down) {
            EXPECT_GT(notice.r, 0.9f);
            EXPECT_LT(notice.g, 0.5f) << "a warning";
            EXPECT_NE(said.find("xdg-open"), std::string::npos) << said;
        }
        P->Notice = {};
    }
}

TEST_F(MainMenuTest, WebInFullScreenRestartsToOpenThePage) {
    P->Settings.Windowed = 0;
    P->MainMenuObj.Select(miWeb);
    Press(scan::Enter);
    EXPECT_TRUE(openedPages.empty());
    EXPECT_TRUE(Restarting(4));
    EXPECT_EQ(P->RestartRecord.OpenScoresPage, 1);
    EXPECT_EQ(P->RestartRecord.OpenHomePage, 0);
    EXPECT_EQ(P->RestartRecord.SavedState, gsMainMenu);
    EXPECT_EQ(P->RestartRecord.SavedInMenus, 1);
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/boss.dat"));
}

// Choosing Exit from Help has to hide the help screen before the dialog opens, because No leads to
// the main menu and not back to Help.
TEST_F(MainMenuTest, ExitFromASideScreenLeavesNoSideScreenBehind) {
    Press(scan::Down);
    Press(scan::Enter);
    ASSERT_EQ(State(), gsHelp);
    ASSERT_TRUE(Visible(P->HelpMenuObj.FrameSprite));
    ClickAt(9, -9.5);
    ASSERT_EQ(State(), gsConfirmExitGame);
    EXPECT_FALSE(Visible(P->HelpMenuObj.FrameSprite));
    P->ExitMenuObj.Selected = dcNo;
    Press(scan::Enter);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Visible(P->HelpMenuObj.FrameSprite));
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
}

} // namespace
