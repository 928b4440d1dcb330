// Keys of the high-score table and the entry form, on stand-ins for those screens.
#include "menu_fixture.h"

namespace {

class ScoreKeysTest : public MenuFixture {
  protected:
    // A stand-in entry form: its selection and two lines, moved as the real one moves.
    void FakeEntryForm() {
        ScoreSeam& l = P->Scores;
        l.NameLine = [this] { return TextFieldRef{&nameLength, &name}; };
        l.CountryLine = [this] { return TextFieldRef{&countryLength, &country}; };
        l.EntrySelection = [this] { return selection; };
        l.MoveEntrySelection = [this](bool up) {
            selection =
                up ? (selection == 1 ? 4 : selection - 1) : (selection == 4 ? 1 : selection + 1);
            ChangeState(*P, selection == 1   ? gsEntryName
                            : selection == 2 ? gsEntryCountry
                                             : gsEntryForm);
        };
        l.EntryForm.HideScreen = [this] { ++hides; };
        l.StoreResult = [this] { ++stores; };
    }

    std::string Name() const { return std::string(name.data(), nameLength); }

    uint8_t selection = 1, nameLength = 0, countryLength = 0;
    std::array<char, 10> name{}, country{};
    int hides = 0, stores = 0;
};

TEST_F(ScoreKeysTest, TypingTheNameAndMovingBetweenLines) {
    FakeEntryForm();
    ChangeState(*P, gsEntryName);
    Press(30, {scan::LShift});
    Press(48);
    Press(3); // a digit is not typed
    EXPECT_EQ(Name(), "Ab");
    const int sounds = ChangeSoundStarts();
    Press(scan::Down);
    EXPECT_EQ(State(), gsEntryCountry);
    EXPECT_EQ(ChangeSoundStarts(), sounds + 1);
    Press(32); // d
    EXPECT_EQ(std::string(country.data(), countryLength), "d");
    EXPECT_EQ(Name(), "Ab");
    Press(scan::Enter);
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Down); // OK
    EXPECT_EQ(State(), gsEntryForm);
    Press(scan::Enter);
    EXPECT_EQ(stores, 1);
}

TEST_F(ScoreKeysTest, CancelAbandonsTheEntry) {
    Press(scan::Enter); // a game is on
    ASSERT_EQ(State(), gsPlaying);
    FakeEntryForm();
    selection = 4;
    ChangeState(*P, gsEntryForm);
    P->InMenus = 0;
    Press(scan::Enter);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(miStart)));
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
}

TEST_F(ScoreKeysTest, TableKeys) {
    int toggles = 0, asks = 0, leaves = 0;
    uint8_t button = 1;
    ScoreSeam& l = P->Scores;
    l.ToggleTableButton = [&] {
        ++toggles;
        button = button == 1 ? 2 : 1;
    };
    l.TableSelection = [&] { return button; };
    l.AskClearTable = [&] { ++asks; };
    l.LeaveTable = [&] {
        ++leaves;
        ChangeState(*P, gsMainMenu);
    };
    P->MainMenuObj.ChooseHighScores();
    PressAll({scan::Left, scan::Left});
    EXPECT_EQ(toggles, 2);
    Press(scan::Enter);
    EXPECT_EQ(asks, 1);
    Press(scan::Esc);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(State(), gsMainMenu);
}

} // namespace
