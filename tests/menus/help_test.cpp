/*
 * Drives the help screen on the headless engine with keys, hover and clicks, then checks the page,
 * button and text it shows. Setup opens Help from the main menu, so each test begins on that
 * screen. Pages are read from sprite visibility, the selection from the menu object and text from
 * the engine's prints, so a frame has to run between a change and its check; the press and pointer
 * helpers run one themselves.
 */
#include "menu_fixture.h"

#include "menus/key_names.h"

namespace {

class HelpTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        P->MainMenuObj.Select(miHelp);
        Press(scan::Enter);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on from
        // the wrong screen.
        ASSERT_EQ(State(), gsHelp);
    }

    // The page on screen, 0 when none or more than one.
    int PageShown() {
        int shown = 0;
        for (int i = 0; i < THelpMenu::PageCount; ++i) {
            if (Visible(P->HelpMenuObj.PageSprites[i])) {
                // A second visible page gives 0 as well, so an old page left showing under the new
                // one fails the check.
                if (shown) return 0;
                shown = i + 1;
            }
        }
        return shown;
    }
};

TEST_F(HelpTest, OpensOnPageOneWithNextSelected) {
    EXPECT_EQ(PageShown(), 1);
    EXPECT_EQ(P->HelpMenuObj.Selected, hbNext);
    // Both lights start lit; Previous fades out.
    Frame(25);
    EXPECT_NEAR(E().sprite(P->HelpMenuObj.PreviousLitSprite).a, 0.0f, 1e-6);
    EXPECT_NEAR(E().sprite(P->HelpMenuObj.NextLitSprite).a, 1.0f, 1e-6);
}

TEST_F(HelpTest, PagesWrapBothWays) {
    Press(scan::Right); // Previous
    Press(scan::Enter);
    EXPECT_EQ(PageShown(), 8);
    Press(scan::Left); // Next
    Press(scan::Enter);
    EXPECT_EQ(PageShown(), 1);
    // Next is still selected: seven turns go from page 1 to 8, and one more wraps to 1.
    for (int i = 0; i < 7; ++i) Press(scan::Enter);
    EXPECT_EQ(PageShown(), 8);
    Press(scan::Enter);
    EXPECT_EQ(PageShown(), 1);
}

// The game keys' page names the hide key as it is set, in the one form the options show
// it in ("Q+ALT"), and only while that page is shown.
TEST_F(HelpTest, TheGameKeysPageShowsTheHideKeyAsTheOptionsDo) {
    for (int page = 1; page < THelpMenu::kGameKeysPage; ++page) Press(scan::Enter);
    ASSERT_EQ(PageShown(), THelpMenu::kGameKeysPage);
    EXPECT_FALSE(Printed("Q+ALT").text.empty());
    // Written straight into the running settings, so the page must pick up the new key in the next
    // frame without being reopened.
    P->Settings.BossKey = 87; // F11
    P->Settings.BossAlt = 0;
    P->Settings.BossShift = P->Settings.BossCtrl = 1;
    Frame();
    EXPECT_EQ(HideKeyText(P->Settings), "F11+SHIFT+CTRL");
    EXPECT_FALSE(Printed("F11+SHIFT+CTRL").text.empty());
    EXPECT_TRUE(Printed("Q+ALT").text.empty());
    Press(scan::Enter);
    EXPECT_TRUE(Printed("F11+SHIFT+CTRL").text.empty()) << "the next page does not show it";
}

TEST_F(HelpTest, ClicksTurnPages) {
    ClickAt(-10, -7.8); // Previous
    EXPECT_EQ(PageShown(), 8);
    ClickAt(-5, -7.8); // Next
    EXPECT_EQ(PageShown(), 1);
}

TEST_F(HelpTest, HoverPlaysTheChangeSoundButKeysToggleSilently) {
    const int before = ChangeSoundStarts();
    PointAt(-10, -7.8);
    EXPECT_EQ(P->HelpMenuObj.Selected, hbPrevious);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    PointAt(-10.5, -7.5); // same button, moved
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    // The pointer still rests on Previous, yet the key's choice has to stand.
    Press(scan::Left);
    EXPECT_EQ(P->HelpMenuObj.Selected, hbNext);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
}

TEST_F(HelpTest, ReopeningStartsAtPageOneAndKeepsTheButton) {
    Press(scan::Right);
    Press(scan::Enter);
    Press(scan::Esc);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_EQ(PageShown(), 0);
    EXPECT_FALSE(Visible(P->HelpMenuObj.FrameSprite));
    // Help is still the selected main menu item, so Enter alone reopens it.
    Press(scan::Enter);
    ASSERT_EQ(State(), gsHelp);
    EXPECT_EQ(PageShown(), 1);
    EXPECT_EQ(P->HelpMenuObj.Selected, hbPrevious);
}

TEST_F(HelpTest, AClickOnAMainMenuItemLeavesHelp) {
    ClickAt(9.4, -2); // Options
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(PageShown(), 0);
    EXPECT_TRUE(Visible(P->OptMenuObj.PanelSprite));
}

} // namespace
