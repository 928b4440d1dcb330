// The high-score table screen and the entry form as the player meets them.
#include "menu_fixture.h"

#include "menus/notice.h"
#include "menus/records_menu.h"
#include "scores/records_file.h"

namespace {

class ScoreScreensTest : public MenuFixture {
  protected:
    void OpenTable() {
        P->MainMenuObj.Select(miHighScores);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsHighScores);
    }

    // A finished game with `score`, its end reached through the exit-to-menu dialog.
    void FinishGame(int32_t score) {
        P->Game.SetScore(score);
        P->ChangeState(gsConfirmExitToMenu);
        P->ExitMenuObj.Selected = dcYes;
        Press(scan::Enter);
    }

    std::string Name() const { return P->RecordInputMenuObj.NameText(); }
    TRecordsMenu& Table() { return P->RecordsMenuObj; }
};

// Each column is drawn at its own x, spread across the panel: names start and scores end
// under their headings, whatever the widths of their characters in the game's proportional
// face.
TEST_F(ScoreScreensTest, TheTableColumnsEndUnderTheirHeadings) {
    P->HighScores[1].Score = 1234567; // seven digits reach further left
    P->HighScores[2].NameLength = 0;  // an empty name
    P->HighScores[3].NameLength = 10;
    std::copy_n("WWWWWWWWWW", 10, P->HighScores[3].Name.begin());
    P->HighScores[4].NameLength = 3;
    std::copy_n("iii", 3, P->HighScores[4].Name.begin());
    OpenTable();
    for (int entry = 1; entry <= 10; ++entry) {
        SCOPED_TRACE(entry);
        const THighScoreEntry& e = P->HighScores[entry - 1];
        const engine::PrintView score = Printed(std::to_string(e.Score));
        ASSERT_FALSE(score.text.empty());
        EXPECT_NEAR(score.right, kTableScoreRight, 0.08);
        EXPECT_NEAR(score.position.y, TableLineY(entry), 1e-5);
        EXPECT_FLOAT_EQ(score.scale.x, 0.4f);
        if (e.NameLength == 0) continue;
        const engine::PrintView name = Printed(e.NameText());
        ASSERT_FALSE(name.text.empty());
        EXPECT_NEAR(name.left, kTableNameLeft, 0.08);
        EXPECT_LT(name.right, Printed(std::to_string(P->HighScores[1].Score)).left);
        // Over the panel's width (x -14.6 .. 1.4), not crowded into its left half.
        EXPECT_GT(score.right, -2) << "the scores stand at the panel's right";
    }
    EXPECT_LT(Printed("1234567").left, Printed("1000").left);
    for (Handle s :
         {Table().TableSprite, Table().TitleSprite, Table().ClearSprite, Table().ViewLitSprite})
        EXPECT_TRUE(Visible(s));
}

// A notice (a result sent, the table not saved) is read at a glance: centred under the
// screens beside the main menu, below their panels and buttons, lettered over a dark rim.
TEST_F(ScoreScreensTest, ANoticeStandsReadableUnderTheScreens) {
    OpenTable();
    NoticeFor(*P, "Result sent: world rank 1");
    Frame();
    std::vector<engine::PrintView> notice;
    for (const auto& p : E().prints())
        if (p.text == "Result sent: world rank 1") notice.push_back(p);
    ASSERT_GE(notice.size(), 2u);
    const engine::PrintView &text = notice.back(), &rim = notice.front();
    EXPECT_GE(text.scale.y, 0.5f);
    EXPECT_NEAR((text.left + text.right) / 2, -7, 0.1) << "under the screens' middle";
    EXPECT_LT(text.top, -9.4f) << "below the panels and their buttons";
    EXPECT_GT(text.bottom, -12);
    EXPECT_GT(text.g, 0.7f);
    EXPECT_LT(rim.r + rim.g + rim.b, 0.5f);
}

// While the table has the focus, no main-menu item stays lit beside it.
TEST_F(ScoreScreensTest, TheMainMenuRestsWhileTheTableIsShown) {
    OpenTable();
    Frame(25);
    for (uint8_t item = miStart; item <= miExit; ++item)
        EXPECT_NEAR(E().sprite(P->MainMenuObj.ActiveSprite(item)).a, 0, 1e-6) << int(item);
    EXPECT_NEAR(E().sprite(Table().ClearLitSprite).a, 1, 1e-6);
    Press(scan::Esc);
    Frame(25);
    EXPECT_NEAR(E().sprite(P->MainMenuObj.ActiveSprite(miHighScores)).a, 1, 1e-6);
}

TEST_F(ScoreScreensTest, LeftTwiceReturnsToClearWithTwoSounds) {
    OpenTable();
    Frame(25);
    EXPECT_NEAR(Table().ClearLight, 1.0, 0.051);
    // Counted after the table is open, so that only the two key presses add to it.
    const int sounds = ChangeSoundStarts();
    Press(scan::Left);
    EXPECT_EQ(Table().Selection, tbView);
    Press(scan::Left);
    EXPECT_EQ(Table().Selection, tbClear);
    EXPECT_EQ(ChangeSoundStarts(), sounds + 2);
    Press(scan::Esc);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Visible(Table().TableSprite));
}

TEST_F(ScoreScreensTest, HighlightsFadeAndCarryOverToTheNextVisit) {
    OpenTable();
    Press(scan::Right);
    Frame(25);
    EXPECT_LE(Table().ClearLight, 0.0 + 1e-9);
    EXPECT_NEAR(Table().ViewLight, 1.0, 0.051);
    EXPECT_FLOAT_EQ(E().sprite(Table().ViewLitSprite).a, static_cast<float>(Table().ViewLight));
    Press(scan::Esc);
    OpenTable();
    EXPECT_EQ(Table().Selection, tbView);
    EXPECT_NEAR(Table().ViewLight, 1.0, 0.051);
    Press(scan::Enter); // View, windowed: the page opens from the window
    ASSERT_EQ(openedPages.size(), 1u);
    EXPECT_EQ(openedPages[0], P->ScoreService + "/cgi/version.pl?prg=Korvanta&show&type=0");
    EXPECT_EQ(State(), gsHighScores);
}

TEST_F(ScoreScreensTest, ClearAsksWithNoSelectedAndYesWritesTheDefaults) {
    P->HighScores[0].Score = 99999;
    OpenTable();
    Press(scan::Enter);
    EXPECT_EQ(State(), gsConfirmClearScores);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    EXPECT_FALSE(Printed("Do You Want To").text.empty());
    Press(scan::Enter); // No
    EXPECT_EQ(State(), gsHighScores);
    EXPECT_EQ(P->HighScores[0].Score, 99999);
    Press(scan::Enter);
    Press(scan::Left); // Yes
    Press(scan::Enter);
    EXPECT_EQ(State(), gsHighScores);
    EXPECT_EQ(P->HighScores, DefaultHighScores());
    EXPECT_EQ(LoadHighScoresFile(RealFiles(), saveRoot / "data/records.dat"), DefaultHighScores());
    EXPECT_FALSE(Visible(P->ExitMenuObj.FrameSprite));
}

TEST_F(ScoreScreensTest, PointerOverTheTableButtons) {
    OpenTable();
    const int sounds = ChangeSoundStarts();
    PointAt(-4, -8); // View
    EXPECT_EQ(Table().Selection, tbView);
    PointAt(-3.9, -8.1); // still View: no new sound
    EXPECT_EQ(ChangeSoundStarts(), sounds + 1);
    ClickAt(-11, -8); // Clear
    EXPECT_EQ(State(), gsConfirmClearScores);
    ClickAt(2.5, -2.5); // No: clicks in this dialog stop at -2 ... -3
    EXPECT_EQ(State(), gsHighScores);
    // The main menu still takes clicks while the table is open.
    ClickAt(9.4, 2.7); // Start, beside the table
    EXPECT_EQ(State(), gsPlaying);
}

TEST_F(ScoreScreensTest, AResultIsTypedStoredAndOffered) {
    P->Settings.CountryLength = 5;
    std::copy_n("Chile", 5, P->Settings.Country.begin());
    FinishGame(1001);
    ASSERT_EQ(State(), gsEntryName);
    EXPECT_EQ(P->EntryPosition, 1);
    EXPECT_TRUE(Visible(P->RecordInputMenuObj.FrameSprite));
    EXPECT_FALSE(Printed("Your score is 1001").text.empty());
    EXPECT_EQ(P->RecordInputMenuObj.CountryText(), "Chile");
    Type("ada");
    EXPECT_EQ(Name(), "ada");
    Press(scan::Enter);
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Down); // country line: typing it
    EXPECT_EQ(State(), gsEntryCountry);
    Press(scan::Backspace);
    Press(scan::Down); // OK
    EXPECT_EQ(State(), gsEntryForm);
    Frame(20);
    EXPECT_NEAR(E().sprite(P->RecordInputMenuObj.OkLitSprite).a, 1.0f, 1e-6);
    EXPECT_NEAR(E().sprite(P->RecordInputMenuObj.CancelLitSprite).a, 0.0f, 1e-6);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsConfirmSendResult);
    EXPECT_EQ(P->HighScores[0].NameText(), "ada");
    EXPECT_EQ(P->HighScores[0].Score, 1001);
    EXPECT_EQ(P->HighScores[9].Score, 200); // the old tenth is gone
    EXPECT_EQ(P->Settings.CountryText(), "Chil");
    EXPECT_EQ(LoadHighScoresFile(RealFiles(), saveRoot / "data/records.dat"), P->HighScores);
    EXPECT_FALSE(Printed("Send The Result").text.empty());
    Press(scan::Right); // No: the local table
    Press(scan::Enter);
    EXPECT_EQ(State(), gsHighScores);
    // The new entry stands out from the others, in its name and its score.
    const engine::PrintView name = Printed("ada"), score = Printed("1001");
    ASSERT_FALSE(name.text.empty());
    EXPECT_NEAR(name.position.y, TableLineY(1), 1e-5);
    EXPECT_LT(name.b, 0.5f);
    EXPECT_LT(score.b, 0.5f);
    EXPECT_EQ(Printed("900").b, 1.0f);
    // Once the table is left, it is one entry among the others.
    Press(scan::Esc);
    P->MainMenuObj.Select(miHighScores);
    Press(scan::Enter);
    EXPECT_EQ(Printed("ada").b, 1.0f);
}

// The form as the rest of the game is drawn: both fields drawn from the start (the one
// selected in gold), OK and CANCEL as the dialog's buttons, and texts of a readable size
// that are not the unselected grey.
TEST_F(ScoreScreensTest, TheFormDrawsItsFieldsItsButtonsAndReadableTexts) {
    FinishGame(5000);
    Frame(20);
    const TRecordInputMenu& form = P->RecordInputMenuObj;
    EXPECT_TRUE(Visible(form.FieldLitSprites[0]));
    EXPECT_FALSE(Visible(form.FieldSprites[0]));
    EXPECT_TRUE(Visible(form.FieldSprites[1])) << "the country's field before it is selected";
    EXPECT_FALSE(Visible(form.FieldLitSprites[1]));
    for (Handle button : {form.OkSprite, form.OkLitSprite, form.CancelSprite, form.CancelLitSprite})
        EXPECT_TRUE(Visible(button));
    EXPECT_NEAR(E().sprite(form.OkLitSprite).a, 0.0f, 1e-6);
    EXPECT_TRUE(Printed("OK").text.empty() && Printed("CANCEL").text.empty())
        << "the buttons carry their words";
    const auto& prints = E().prints();
    ASSERT_GE(prints.size(), 4u);
    for (const auto& p : prints) {
        EXPECT_GE(p.scale.y, 0.45f) << p.text;
        EXPECT_FALSE(p.r == p.g && p.g == p.b && p.r < 0.9f) << p.text << " is grey";
    }
    Press(scan::Down);
    Frame(20);
    EXPECT_TRUE(Visible(form.FieldSprites[0]));
    EXPECT_TRUE(Visible(form.FieldLitSprites[1]));
    Press(scan::Esc);
    for (Handle h : {form.FrameSprite, form.FieldSprites[0], form.FieldLitSprites[1], form.OkSprite,
                     form.CancelLitSprite})
        EXPECT_FALSE(Visible(h));
}

// Two words typed into each line, as the score service takes them.
TEST_F(ScoreScreensTest, ANameAndACountryOfTwoWords) {
    FinishGame(5000);
    Type("Jo  Ann ");
    Press(scan::Down);
    for (int i = 0; i < 10; ++i) Press(scan::Backspace);
    Type("Costa Rica");
    Press(scan::Down);
    Press(scan::Enter); // OK
    ASSERT_EQ(State(), gsConfirmSendResult);
    EXPECT_EQ(P->HighScores[0].NameText(), "Jo Ann");
    EXPECT_EQ(P->Settings.CountryText(), "Costa Rica");
}

TEST_F(ScoreScreensTest, ReopeningTheFormShowsTheEarlierNameAndTypingGoesOn) {
    FinishGame(950);
    Type("ada");
    Press(scan::Esc); // abandoned: back to the menu, nothing stored
    ASSERT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Visible(P->RecordInputMenuObj.FrameSprite));
    EXPECT_EQ(P->HighScores, DefaultHighScores());
    FinishGame(950);
    ASSERT_EQ(State(), gsEntryName);
    EXPECT_FALSE(Printed("adaI").text.empty() && Printed("ada").text.empty());
    Type("b");
    EXPECT_EQ(Name(), "adab");
}

TEST_F(ScoreScreensTest, MovingAroundTheFormWraps) {
    FinishGame(5000);
    // name -> up -> CANCEL -> down -> name, typing again
    Press(scan::Up);
    EXPECT_EQ(P->RecordInputMenuObj.Selection, eiCancel);
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Down);
    EXPECT_EQ(P->RecordInputMenuObj.Selection, eiName);
    EXPECT_EQ(State(), gsEntryName);
    Type("t");
    EXPECT_EQ(Name(), "t");
    Press(scan::Up);
    Press(scan::Up); // OK
    EXPECT_EQ(P->RecordInputMenuObj.Selection, eiOk);
    Press(scan::Up);
    EXPECT_EQ(State(), gsEntryCountry);
}

TEST_F(ScoreScreensTest, PointerOverTheForm) {
    using namespace entry_form;
    FinishGame(5000);
    PointAt(kOkButton.x - 1.8, kOkButton.y + 0.7); // OK's plate: the name stays in typing
    EXPECT_EQ(P->RecordInputMenuObj.Selection, eiOk);
    EXPECT_EQ(State(), gsEntryName);
    PointAt(kCountryField.x + 6, kCountryField.y - 0.5); // the country's field, near its end
    EXPECT_EQ(State(), gsEntryCountry);
    PointAt(kNameField.x - 6, kNameField.y); // the name's
    EXPECT_EQ(State(), gsEntryName);
    ClickAt(kCancelButton.x, kCancelButton.y - 1); // below CANCEL's plate: nothing
    EXPECT_EQ(State(), gsEntryName);
    ClickAt(kCancelButton.x + 1.5, kCancelButton.y); // CANCEL
    EXPECT_EQ(State(), gsMainMenu);
}

// The caret blinks after the line being typed, never one of its letters, and goes with
// the typing.
TEST_F(ScoreScreensTest, ATypedLineBlinksItsCaret) {
    FinishGame(5000);
    Type("Tester");
    const Handle caret = P->RecordInputMenuObj.Caret.Sprite;
    bool with = false, without = false;
    for (int i = 0; i < 80; ++i) {
        Frame();
        EXPECT_FALSE(Printed("Tester").text.empty());
        EXPECT_TRUE(Printed("TesterI").text.empty());
        (Visible(caret) ? with : without) = true;
        if (Visible(caret)) {
            EXPECT_GT(E().sprite(caret).location.x, Printed("Tester").right);
            EXPECT_NEAR(E().sprite(caret).location.y, entry_form::kNameField.y, 0.01f);
        }
    }
    EXPECT_TRUE(with);
    EXPECT_TRUE(without);
    Press(scan::Enter); // the buttons' state: no caret
    EXPECT_EQ(State(), gsEntryForm);
    EXPECT_FALSE(Visible(caret));
    Press(scan::Down); // typing the country: its caret stands on its line
    for (int i = 0; i < 40 && !Visible(caret); ++i) Frame();
    EXPECT_NEAR(E().sprite(caret).location.y, entry_form::kCountryField.y, 0.01f);
}

} // namespace
