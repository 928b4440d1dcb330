// Keys of the high-score table and the entry form, on the real screens.
#include "menu_fixture.h"

#include "menus/score_screens.h"

namespace {

class ScoreKeysTest : public MenuFixture {
  protected:
    // A game ended with a score above the default table's best: the form opens typing the
    // name, with empty lines.
    void EndAGameWithAHighScore() {
        Press(scan::Enter); // Start
        ASSERT_EQ(State(), gsPlaying);
        Game().SetScore(5000);
        ASSERT_TRUE(OpenEntryForm(*P));
        ASSERT_EQ(State(), gsEntryName);
        Form().NameLength = 0;
        Form().CountryLength = 0;
    }
    TRecordInputMenu& Form() { return P->RecordInputMenuObj; }
};

TEST_F(ScoreKeysTest, TypingTheNameAndMovingBetweenLinesThenOkStoresTheResult) {
    EndAGameWithAHighScore();
    Type("Ab3"); // a digit is not typed
    EXPECT_EQ(Form().NameText(), "Ab");
    const int sounds = ChangeSoundStarts();
    Press(scan::Down);
    EXPECT_EQ(State(), gsEntryCountry);
    EXPECT_EQ(Form().Selection, eiCountry);
    EXPECT_EQ(ChangeSoundStarts(), sounds + 1);
    Type("d");
    EXPECT_EQ(Form().CountryText(), "d");
    EXPECT_EQ(Form().NameText(), "Ab");
    Press(scan::Enter); // the typing ends on the line
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Down); // OK
    EXPECT_EQ(Form().Selection, eiOk);
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsConfirmSendResult);
    EXPECT_EQ(P->HighScores[0].NameText(), "Ab");
    EXPECT_EQ(P->HighScores[0].Score, 5000);
    EXPECT_EQ(P->Settings.CountryText(), "d");
    EXPECT_FALSE(Visible(Form().FrameSprite));
    EXPECT_TRUE(Visible(P->ExitMenuObj.FrameSprite));
}

// The aim key held as the game ends types nothing into the name or the country, however
// the system sends its repeats, and the country it did not type is not stored.
TEST_F(ScoreKeysTest, TheAimKeyHeldAsTheGameEndsTypesNothing) {
    Press(scan::Enter); // Start
    Game().SetScore(5000);
    E().keyDown(scan::Z);
    Frame();
    ASSERT_TRUE(OpenEntryForm(*P));
    Form().NameLength = 0;
    const uint8_t country = Form().CountryLength;
    for (int i = 0; i < 20; ++i) {
        if (i == 10) {
            // Down to the country line with the aim key still held.
            E().keyDown(scan::Down);
            Frame();
            E().keyUp(scan::Down);
            ASSERT_EQ(State(), gsEntryCountry);
        }
        E().keyRepeat(scan::Z);
        E().textInput("z");
        Frame();
        E().keyUp(scan::Z);
        E().keyDown(scan::Z);
        E().textInput("z");
        Frame();
    }
    EXPECT_EQ(Form().NameText(), "");
    EXPECT_EQ(Form().CountryLength, country);
    E().keyUp(scan::Z);
    Frame();
    Type("zN");
    EXPECT_EQ(Form().CountryText().substr(country), "zN");
}

TEST_F(ScoreKeysTest, CancelAbandonsTheEntry) {
    EndAGameWithAHighScore();
    Press(scan::Up); // from the name line round to CANCEL
    EXPECT_EQ(Form().Selection, eiCancel);
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Visible(Form().FrameSprite));
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_EQ(P->HighScores, DefaultHighScores());
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
}

TEST_F(ScoreKeysTest, TableKeysMoveBetweenItsButtonsAskAndLeave) {
    P->MainMenuObj.ChooseHighScores();
    const TRecordsMenu& table = P->RecordsMenuObj;
    ASSERT_EQ(table.Selection, tbClear);
    const int sounds = ChangeSoundStarts();
    Press(scan::Left);
    EXPECT_EQ(table.Selection, tbView);
    Press(scan::Left);
    EXPECT_EQ(table.Selection, tbClear);
    EXPECT_EQ(ChangeSoundStarts(), sounds + 2);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsConfirmClearScores);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    Press(scan::Esc); // No: the table again
    EXPECT_EQ(State(), gsHighScores);
    Press(scan::Esc);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_FALSE(Visible(table.TableSprite));
}

} // namespace
