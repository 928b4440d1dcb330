#include "app/settings_files.h"
#include "core/settings_file.h"
#include "menu_fixture.h"

namespace {

class OptionsTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        P->MainMenuObj.Select(miOptions);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsOptions);
    }

    void SelectLine(uint8_t line) {
        while (P->OptMenuObj.Selected != line) Press(scan::Down);
    }

    std::string KeyLine() {
        for (const auto& view : E().prints())
            if (view.position.y == -6.9f) return view.text;
        return "<none>";
    }

    std::string CountryLine() {
        for (const auto& view : E().prints())
            if (view.position.y == -3.3f) return view.text;
        return "<none>";
    }

    std::optional<TSettings> SettingsFile() {
        return ReadSettingsFile(saveRoot / "data/settings.dat");
    }

    // Binds the hide key: the modifiers go down first, each in its own frame.
    void Bind(int key, std::initializer_list<int> held) {
        SelectLine(olHideKey);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsOptionsKeyWait);
        for (int m : held) {
            E().keyDown(m);
            Frame();
        }
        E().keyDown(key);
        Frame();
        E().keyUp(key);
        for (int m : held) E().keyUp(m);
        Frame();
    }
};

TEST_F(OptionsTest, ShowsFifteenSpritesAndTheDefaultKeyLine) {
    const TOptMenu& o = P->OptMenuObj;
    EXPECT_TRUE(Visible(o.PanelSprite));
    EXPECT_TRUE(Visible(o.LabelSprite));
    EXPECT_TRUE(Visible(o.UnderlineSprite));
    for (int i = 0; i < obCount; ++i) {
        EXPECT_TRUE(Visible(o.ButtonSprites[i]));
        EXPECT_TRUE(Visible(o.LitSprites[i]));
    }
    EXPECT_EQ(KeyLine(), "Q+ALT");
    EXPECT_FLOAT_EQ(Printed("Q+ALT").position.x, -7 - 0.3f * 5);
}

TEST_F(OptionsTest, BindingF11WithCtrlAndShift) {
    Bind(87, {scan::LCtrl, scan::LShift});
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(KeyLine(), "F11+SHIFT+CTRL");
    EXPECT_EQ(P->Settings.BossKey, 87);
    EXPECT_EQ(P->Settings.BossCtrl, 1);
    EXPECT_EQ(P->Settings.BossShift, 1);
    EXPECT_EQ(P->Settings.BossAlt, 0);
    auto stored = SettingsFile();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BossKey, 87);
}

TEST_F(OptionsTest, WaitingShowsDotsAndIgnoresKeysThatCannotBind) {
    SelectLine(olHideKey);
    Press(scan::Enter);
    Frame();
    EXPECT_EQ(KeyLine(), "...");
    PressAll({scan::Esc, scan::Left, 57 /* space */, 82 /* keypad 0 */});
    EXPECT_EQ(State(), gsOptionsKeyWait);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.BossKey, 16);
}

TEST_F(OptionsTest, TheHideKeyLeavesTheWaitUnbound) {
    SelectLine(olHideKey);
    Press(scan::Enter);
    Press(16, {scan::LAlt});
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->OptSettings.BossKey, 16);
    EXPECT_EQ(P->OptSettings.BossAlt, 1);
    EXPECT_EQ(E().windowState(), engine::WindowState::Normal);
    // Without its modifier the same key binds.
    Press(scan::Enter);
    Press(16);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.BossAlt, 0);
    EXPECT_EQ(KeyLine(), "Q");
}

TEST_F(OptionsTest, TheHideKeyHidesOnlyWithItsExactModifiers) {
    Bind(87, {scan::LCtrl});
    ASSERT_EQ(KeyLine(), "F11+CTRL");
    Press(scan::Esc);
    ASSERT_EQ(State(), gsMainMenu);

    Press(87, {scan::LCtrl, scan::LShift});
    Press(87);
    Press(16, {scan::LAlt});
    EXPECT_EQ(E().windowState(), engine::WindowState::Normal);
    EXPECT_EQ(P->SoundSuspended, 0);

    Press(87, {scan::RCtrl});
    EXPECT_EQ(E().windowState(), engine::WindowState::Minimized);
    EXPECT_EQ(P->SoundSuspended, 1);
    EXPECT_EQ(P->SavedMusicOn, 1);
    EXPECT_EQ(P->Settings.MusicOn, 0);
    EXPECT_FALSE(E().sound(P->Assets.MenuMusic).playing);
    EXPECT_EQ(State(), gsMainMenu);
}

TEST_F(OptionsTest, TypingTheCountry) {
    SelectLine(olCountry);
    Press(scan::Enter);
    ASSERT_EQ(State(), gsOptionsCountryEdit);
    Press(30, {scan::LShift}); // A
    Press(48);                 // b
    EXPECT_EQ(P->OptSettings.CountryText(), "Ab");
    PressAll({2, 11, 57, 12}); // 1, 0, space, minus
    EXPECT_EQ(P->OptSettings.CountryText(), "Ab");
    // The text grows to the left by 0.3 a character.
    Frame();
    for (const auto& view : E().prints()) {
        if (view.position.y == -3.3f) {
            EXPECT_FLOAT_EQ(view.position.x, -7 - 0.3f * 2);
        }
    }

    PressAll({16, 17, 18, 19, 20, 21, 22, 23});
    EXPECT_EQ(P->OptSettings.CountryText(), "Abqwertyui");
    Press(24);
    EXPECT_EQ(P->OptSettings.CountryText(), "Abqwertyui");
    Press(scan::Backspace);
    EXPECT_EQ(P->OptSettings.CountryText(), "Abqwertyu");

    Press(scan::Enter);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.CountryText(), "Abqwertyu");
    ASSERT_TRUE(SettingsFile());
    EXPECT_EQ(SettingsFile()->CountryText(), "Abqwertyu");
}

TEST_F(OptionsTest, TwoLettersInOneFrameTypeOnlyTheLowestCode) {
    SelectLine(olCountry);
    Press(scan::Enter);
    E().keyDown(48); // B
    E().keyDown(30); // A
    Frame();
    EXPECT_EQ(P->OptSettings.CountryText(), "a");
}

TEST_F(OptionsTest, BackspaceOnAnEmptyFieldDoesNothing) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Press(scan::Backspace);
    EXPECT_EQ(P->OptSettings.CountryLength, 0);
    EXPECT_EQ(State(), gsOptionsCountryEdit);
}

TEST_F(OptionsTest, TheCaretBlinksWhileTyping) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Press(30, {scan::LShift});
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        clock.advance(600);
        Frame();
        seen.push_back(CountryLine());
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_TRUE(seen[0] == "AI" || seen[1] == "AI");
    EXPECT_TRUE(seen[0] == "A" || seen[1] == "A");
}

TEST_F(OptionsTest, EnterOnMusicChangesOnlyTheWorkingCopyUntilLeaving) {
    SelectLine(olMusic);
    const Handle onLit = P->OptMenuObj.LitSprites[obMusicOn];
    Press(scan::Enter);
    Frame(25);
    EXPECT_EQ(P->OptSettings.MusicOn, 0);
    EXPECT_EQ(P->Settings.MusicOn, 1);
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
    EXPECT_NEAR(E().sprite(onLit).a, 1.0f, 1e-6);
    EXPECT_EQ(SettingsFile()->MusicOn, 1);

    Press(scan::Esc);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_EQ(P->Settings.MusicOn, 0);
    EXPECT_FALSE(E().sound(P->Assets.MenuMusic).playing);
    EXPECT_EQ(SettingsFile()->MusicOn, 0);
    EXPECT_FALSE(Visible(P->OptMenuObj.PanelSprite));
}

// Left and Right step the loudness, applied at once; the tenth step down is off.
TEST_F(OptionsTest, LeftOrRightAppliesAtOnce) {
    SelectLine(olMusic);
    for (int i = 0; i < 9; ++i) Press(scan::Left);
    EXPECT_EQ(P->Settings.MusicOn, 1);
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
    Press(scan::Left);
    EXPECT_EQ(P->Settings.MusicOn, 0);
    EXPECT_FALSE(E().sound(P->Assets.MenuMusic).playing);
    EXPECT_EQ(SettingsFile()->MusicOn, 0);
    // The lit buttons follow the running value.
    const Handle offLit = P->OptMenuObj.LitSprites[obMusicOff];
    Frame(25);
    EXPECT_NEAR(E().sprite(offLit).a, 1.0f, 1e-6);

    Press(scan::Right);
    EXPECT_EQ(P->Settings.MusicOn, 1);
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
    EXPECT_EQ(State(), gsOptions);
}

TEST_F(OptionsTest, EnterOnTheDisplayModeRestartsWhenLeaving) {
    Press(scan::Enter);
    EXPECT_FALSE(Restarting(2));
    Press(scan::Esc);
    EXPECT_TRUE(Restarting(2));
    EXPECT_EQ(SettingsFile()->Windowed, 0);
    // No restart record: the new copy opens at the main menu.
    EXPECT_FALSE(std::filesystem::exists(saveRoot / "data/boss.dat"));
}

TEST_F(OptionsTest, ClickOnTheRunningModeAppliesWithoutARestart) {
    ClickAt(-7.5, 3.7); // Window
    EXPECT_EQ(State(), gsOptions);
    EXPECT_FALSE(Restarting(2));
    EXPECT_EQ(SettingsFile()->Windowed, 1);

    ClickAt(-3.3, 3.65); // Full
    EXPECT_TRUE(Restarting(2));
    EXPECT_EQ(SettingsFile()->Windowed, 0);
}

TEST_F(OptionsTest, ClicksOnButtonsAndFields) {
    ClickAt(-4.5, 1.5); // music Off
    EXPECT_EQ(P->Settings.MusicOn, 0);
    ClickAt(-4.5, -0.3); // sound Off
    EXPECT_EQ(P->Settings.SoundOn, 0);
    ClickAt(-7, -0.3); // sound On
    EXPECT_EQ(P->Settings.SoundOn, 1);
    ClickAt(-7, -3);
    EXPECT_EQ(State(), gsOptionsCountryEdit);
    ClickAt(-7, -7);
    EXPECT_EQ(State(), gsOptionsKeyWait);
    ClickAt(-7, 1.5); // music On leaves the wait
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.MusicOn, 1);
}

TEST_F(OptionsTest, ClickOnAnotherMainMenuItemStoresTheOptionsFirst) {
    SelectLine(olMusic);
    Press(scan::Enter); // working copy only
    ClickAt(9, 3);      // Start
    EXPECT_EQ(P->Settings.MusicOn, 0);
    EXPECT_EQ(SettingsFile()->MusicOn, 0);
    EXPECT_EQ(State(), gsPlaying);
    EXPECT_FALSE(Visible(P->OptMenuObj.PanelSprite));
}

TEST_F(OptionsTest, HoverSelectsTheLineUnderThePointer) {
    PointAt(-10, -3);
    EXPECT_EQ(P->OptMenuObj.Selected, olCountry);
    EXPECT_FLOAT_EQ(E().sprite(P->OptMenuObj.UnderlineSprite).location.y, -3.9f);
    // Over the main menu the options line stays and the item is selected silently.
    PointAt(9, -9.5);
    EXPECT_EQ(P->OptMenuObj.Selected, olCountry);
    EXPECT_EQ(P->MainMenuObj.Selected(), miExit);
}

TEST_F(OptionsTest, UpFromTheCountryLineTypingMovesUp) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Press(scan::Down);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->OptMenuObj.Selected, olSound);
}

TEST_F(OptionsTest, CountryStoredElsewhereSurvivesLeavingTheMainMenu) {
    Press(scan::Esc);
    ASSERT_EQ(State(), gsMainMenu);
    // The entry form stores the country in the running settings.
    P->Settings.CountryLength = 2;
    P->Settings.Country[0] = 'N';
    P->Settings.Country[1] = 'o';
    P->MainMenuObj.Select(miStart);
    Press(scan::Enter);
    EXPECT_EQ(P->Settings.CountryText(), "No");
}

} // namespace
