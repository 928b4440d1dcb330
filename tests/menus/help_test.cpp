/*
 * Pages through the help screen with keys and clicks and checks which page sprite is visible.
 * SetUp opens the screen from the main menu, so each test begins on page one with Next selected.
 * Two buttons turn the eight pages in a ring: the arrows or the pointer choose a button, and Enter
 * or a click uses it.
 */
#include "menu_fixture.h"

namespace {

class HelpTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        P->MainMenuObj.Select(miHelp);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsHelp);
    }

    // The page on screen, 0 when none or more than one.
    int PageShown() {
        int shown = 0;
        for (int i = 0; i < THelpMenu::PageCount; ++i) {
            if (Visible(P->HelpMenuObj.PageSprites[i])) {
                // A second visible page counts as a failure, which catches a turn that shows the
                // new page without hiding the old one.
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

// Going back from page 1 gives 8, and Next from 8 gives 1. Seven more presses reach 8 again and
// the eighth wraps.
TEST_F(HelpTest, PagesWrapBothWays) {
    Press(scan::Right); // Previous
    Press(scan::Enter);
    EXPECT_EQ(PageShown(), 8);
    Press(scan::Left); // Next
    Press(scan::Enter);
    EXPECT_EQ(PageShown(), 1);
    for (int i = 0; i < 7; ++i) Press(scan::Enter);
    EXPECT_EQ(PageShown(), 8);
    Press(scan::Enter);
    EXPECT_EQ(PageShown(), 1);
}

TEST_F(HelpTest, ClicksTurnPages) {
    ClickAt(-10, -7.8); // Previous
    EXPECT_EQ(PageShown(), 8);
    ClickAt(-5, -7.8); // Next
    EXPECT_EQ(PageShown(), 1);
}

// The sound belongs to a change of button by the pointer, not to each movement over it.
TEST_F(HelpTest, HoverPlaysTheChangeSoundButKeysToggleSilently) {
    const int before = ChangeSoundStarts();
    PointAt(-10, -7.8);
    EXPECT_EQ(P->HelpMenuObj.Selected, hbPrevious);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    PointAt(-10.5, -7.5); // same button, moved
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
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
    // The main menu still has Help selected, so Enter alone opens it again.
    Press(scan::Enter);
    ASSERT_EQ(State(), gsHelp);
    EXPECT_EQ(PageShown(), 1);
    EXPECT_EQ(P->HelpMenuObj.Selected, hbPrevious);
}

// The main menu's items stay clickable beside the help page.
TEST_F(HelpTest, AClickOnAMainMenuItemLeavesHelp) {
    ClickAt(9.4, -2); // Options
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(PageShown(), 0);
    EXPECT_TRUE(Visible(P->OptMenuObj.PanelSprite));
}

} // namespace
