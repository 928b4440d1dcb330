#include "app/settings_files.h"
#include "core/controls.h"
#include "core/files.h"
#include "core/settings_file.h"
#include "menu_fixture.h"

namespace {

class OptionsTest : public MenuFixture {
  protected:
    // The base SetUp must come first, because it builds P and runs the first frame. A failed
    // ASSERT here keeps the test body from running on the wrong screen.
    void SetUp() override {
        MenuFixture::SetUp();
        P->MainMenuObj.Select(miOptions);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsOptions);
    }

    // Steps with Down, one press at a time, until the line is selected. The loop has no limit, so
    // the line must be one that Down can reach.
    void SelectLine(uint8_t line) {
        while (P->OptMenuObj.Selected != line) Press(scan::Down);
    }

    std::string KeyLine() {
        for (const auto& view : E().prints())
            if (view.position.y == kHideKeyTextY) return view.text;
        return "<none>";
    }

    std::string CountryLine() {
        for (const auto& view : E().prints())
            if (view.position.y == kCountryTextY) return view.text;
        return "<none>";
    }

    // Reads the file anew at each call, so a test sees what is on disk at that moment and not a
    // copy in memory.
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
        // The modifiers are still held in the frame that sees the key, which makes them part of
        // the binding; they are let go only after the key.
        E().keyDown(key);
        Frame();
        E().keyUp(key);
        for (int m : held) E().keyUp(m);
        Frame();
    }
};

TEST_F(OptionsTest, ShowsItsSpritesAndTheDefaultKeyLine) {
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
    // The modifiers print in a fixed order, Shift before Ctrl, although Ctrl went down first.
    EXPECT_EQ(KeyLine(), "F11+SHIFT+CTRL");
    EXPECT_EQ(P->Settings.BossKey, 87);
    EXPECT_EQ(P->Settings.BossCtrl, 1);
    EXPECT_EQ(P->Settings.BossShift, 1);
    EXPECT_EQ(P->Settings.BossAlt, 0);
    // The binding is in the file already, without leaving the screen.
    auto stored = SettingsFile();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BossKey, 87);
}

TEST_F(OptionsTest, WaitingShowsDotsAndIgnoresKeysThatCannotBind) {
    SelectLine(olHideKey);
    Press(scan::Enter);
    Frame();
    EXPECT_EQ(KeyLine(), "...");
    // None of these ends the wait, not even Esc. Enter does, and leaves the key at its earlier
    // value, 16.
    PressAll({scan::Esc, scan::Left, 57 /* space */, 82 /* keypad 0 */});
    EXPECT_EQ(State(), gsOptionsKeyWait);
    Press(scan::Enter);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.BossKey, 16);
}

TEST_F(OptionsTest, TheHideKeyLeavesTheWaitUnbound) {
    SelectLine(olHideKey);
    Press(scan::Enter);
    // Q+ALT is the running hide combination. Pressed whole during the wait, it ends the wait, but
    // it neither changes the binding nor minimizes the window.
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
    Type("Ab");
    EXPECT_EQ(P->OptSettings.CountryText(), "Ab");
    Type("10-");
    EXPECT_EQ(P->OptSettings.CountryText(), "Ab");
    // Text the system typed with no key of its own, letters or not.
    E().textInput("\xc3\xa9"); // e acute
    Frame();
    EXPECT_EQ(P->OptSettings.CountryText(), "Ab");
    // The text grows to the left by 0.3 a character.
    EXPECT_FLOAT_EQ(Printed("Ab").position.x, -7 - 0.3f * 2);

    Type("qwertyui");
    EXPECT_EQ(P->OptSettings.CountryText(), "Abqwertyui");
    Type("o");
    EXPECT_EQ(P->OptSettings.CountryText(), "Abqwertyui");
    Press(scan::Backspace);
    EXPECT_EQ(P->OptSettings.CountryText(), "Abqwertyu");

    Press(scan::Enter);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.CountryText(), "Abqwertyu");
    ASSERT_TRUE(SettingsFile());
    EXPECT_EQ(SettingsFile()->CountryText(), "Abqwertyu");
}

// Typed faster than the frames run (four keys between two frames), every key counts, in
// the order it was typed.
TEST_F(OptionsTest, FastTypingLosesNoKey) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Type("United Kingdom", 4);
    EXPECT_EQ(P->OptSettings.CountryText(), "United Kin");
    // Backspace and letters in one frame keep their order, and so does the Enter after them.
    for (int key : {scan::Backspace, scan::Backspace}) {
        E().keyDown(key);
        E().keyUp(key);
    }
    for (char c : std::string("ad")) {
        E().keyDown(ScanCodeOf(c));
        E().textInput(std::string(1, c));
        E().keyUp(ScanCodeOf(c));
    }
    E().keyDown(scan::Enter);
    E().keyUp(scan::Enter);
    Type("x");
    Frame();
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->Settings.CountryText(), "United Kad");
}

// A country of two words: one space between them, none before; a space left after the
// last word is not kept.
TEST_F(OptionsTest, ACountryOfTwoWords) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Type(" Costa  Rica");
    EXPECT_EQ(P->OptSettings.CountryText(), "Costa Rica");
    Press(scan::Enter);
    EXPECT_EQ(P->Settings.CountryText(), "Costa Rica");
    Press(scan::Enter);
    for (int i = 0; i < 4; ++i) Press(scan::Backspace);
    EXPECT_EQ(P->OptSettings.CountryText(), "Costa ");
    Press(scan::Down);
    EXPECT_EQ(P->Settings.CountryText(), "Costa");
    ASSERT_TRUE(SettingsFile());
    EXPECT_EQ(SettingsFile()->CountryText(), "Costa");
}

// A key held as the field opens types nothing, neither as the system's repeats nor as
// presses a system sends for them, until it has been let go.
TEST_F(OptionsTest, KeysHeldAsTheFieldOpensAreNotTyped) {
    SelectLine(olCountry);
    E().keyDown(scan::Z);
    Press(scan::Enter);
    ASSERT_EQ(State(), gsOptionsCountryEdit);
    for (int i = 0; i < 3; ++i) {
        E().keyRepeat(scan::Z);
        E().textInput("z");
        Frame();
        E().keyUp(scan::Z); // up and down again between two frames
        E().keyDown(scan::Z);
        E().textInput("z");
        Frame();
    }
    EXPECT_EQ(P->OptSettings.CountryLength, 0);
    E().keyUp(scan::Z);
    Frame();
    Type("z");
    EXPECT_EQ(P->OptSettings.CountryText(), "z");
}

TEST_F(OptionsTest, BackspaceOnAnEmptyFieldDoesNothing) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Press(scan::Backspace);
    EXPECT_EQ(P->OptSettings.CountryLength, 0);
    EXPECT_EQ(State(), gsOptionsCountryEdit);
}

// The caret is a bar after the text that blinks, never a letter of it.
TEST_F(OptionsTest, TheCaretBlinksAfterTheText) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Type("Ai");
    const Handle caret = P->OptMenuObj.Caret.Sprite;
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        clock.advance(600);
        Frame();
        EXPECT_EQ(CountryLine(), "Ai");
        seen.push_back(Visible(caret));
        if (Visible(caret)) {
            const engine::SpriteView bar = E().sprite(caret);
            const engine::PrintView text = Printed("Ai");
            EXPECT_GT(bar.location.x - 0.5f * 1.12f * bar.scale.x, text.right);
            EXPECT_LT(bar.location.x, text.right + 0.5f);
            EXPECT_GT(bar.location.y, text.bottom);
            EXPECT_LT(bar.location.y, text.top);
        }
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    Press(scan::Enter);
    EXPECT_FALSE(Visible(caret));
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
    // The display mode line is selected when the screen opens, so no SelectLine is needed. Enter
    // changes the choice, but the restart timer starts only on leaving.
    Press(scan::Enter);
    EXPECT_FALSE(Restarting(2));
    Press(scan::Esc);
    EXPECT_TRUE(Restarting(2));
    EXPECT_EQ(SettingsFile()->Windowed, 0);
    // No restart record: the new copy opens at the main menu.
    EXPECT_FALSE(std::filesystem::exists(saveRoot / "data/boss.dat"));
}

TEST_F(OptionsTest, ClickOnTheRunningModeAppliesWithoutARestart) {
    // The game already runs in a window, so this click stores the setting and needs no restart.
    // Full differs from the running mode and starts the timer at once.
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
    ClickAt(-7, -4.6);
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
    PointAt(-10, -4.5);
    EXPECT_EQ(P->OptMenuObj.Selected, olCountry);
    EXPECT_FLOAT_EQ(E().sprite(P->OptMenuObj.UnderlineSprite).location.y, -5.1f);
    PointAt(-10, -2.2);
    EXPECT_EQ(P->OptMenuObj.Selected, olShake);
    // Over the main menu the options line stays and the item is selected silently.
    PointAt(9, -9.5);
    EXPECT_EQ(P->OptMenuObj.Selected, olShake);
    EXPECT_EQ(P->MainMenuObj.Selected(), miExit);
}

TEST_F(OptionsTest, UpFromTheCountryLineTypingMovesUp) {
    SelectLine(olCountry);
    Press(scan::Enter);
    Press(scan::Down);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_EQ(P->OptMenuObj.Selected, olShake);
}

// Up and Down go through the lines as they stand, the screen shake below the sound; the
// underline runs under each, and along the whole field of the two text lines.
TEST_F(OptionsTest, TheLinesInTheirOrderWithTheUnderlineUnderEach) {
    const struct {
        uint8_t line;
        float x, y, length; // the underline's middle and its drawn length
    } order[] = {
        {olDisplayMode, -7.8f, 3.1f, 11.2f}, {olMusic, -7.8f, 1.2f, 11.2f},
        {olSound, -7.8f, -0.7f, 11.2f},      {olShake, -7.8f, -2.6f, 11.2f},
        {olCountry, -8.65f, -5.1f, 12.5f},   {olHideKey, -8.65f, -7.5f, 12.5f},
        {olControls, -7.0f, -9.3f, 11.2f},
    };
    const Handle underline = P->OptMenuObj.UnderlineSprite;
    for (int round = 0; round < 2; ++round) {
        for (const auto& o : order) {
            SCOPED_TRACE(int(o.line));
            EXPECT_EQ(P->OptMenuObj.Selected, o.line);
            EXPECT_FLOAT_EQ(E().sprite(underline).location.x, o.x);
            EXPECT_FLOAT_EQ(E().sprite(underline).location.y, o.y);
            EXPECT_NEAR(E().sprite(underline).scale.x * 1.6f, o.length, 1e-4);
            Press(scan::Down);
        }
    }
    Press(scan::Up);
    EXPECT_EQ(P->OptMenuObj.Selected, olControls);
}

// "Screen shake" is on at first; Left, Right, Enter and the buttons set it, kept at once in
// the play keys' file, never in the twenty bytes of settings.dat.
TEST_F(OptionsTest, TheScreenShakeIsSetAndKeptAtOnce) {
    const auto stored = [this] {
        auto bytes = ReadFileBytes(saveRoot / "data/controls.dat", kControlsSize);
        auto c = bytes ? DecodeControls(*bytes) : std::nullopt;
        return c ? int(c->ScreenShake) : -1;
    };
    const auto settings = ReadFileBytes(saveRoot / "data/settings.dat", 64);
    EXPECT_EQ(P->Controls.ScreenShake, 1);
    SelectLine(olShake);
    Press(scan::Right);
    EXPECT_EQ(P->Controls.ScreenShake, 0);
    EXPECT_EQ(stored(), 0);
    Frame(25);
    EXPECT_NEAR(E().sprite(P->OptMenuObj.LitSprites[obShakeOff]).a, 1, 1e-6);
    EXPECT_NEAR(E().sprite(P->OptMenuObj.LitSprites[obShakeOn]).a, 0, 1e-6);
    Press(scan::Enter);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(State(), gsOptions);
    Press(scan::Left);
    EXPECT_EQ(stored(), 0);
    ClickAt(-7, -2.0); // On
    EXPECT_EQ(stored(), 1);
    ClickAt(-4.5, -2.05); // Off
    EXPECT_EQ(stored(), 0);
    Press(scan::Esc);
    EXPECT_EQ(ReadFileBytes(saveRoot / "data/settings.dat", 64), settings);
    Start();
    EXPECT_EQ(P->Controls.ScreenShake, 0);
}

TEST_F(OptionsTest, CountryStoredElsewhereSurvivesLeavingTheMainMenu) {
    Press(scan::Esc);
    ASSERT_EQ(State(), gsMainMenu);
    // The entry form stores the country in the running settings.
    P->Settings.CountryLength = 2;
    P->Settings.Country[0] = 'N';
    P->Settings.Country[1] = 'o';
    // Starting a game leaves the main menu. If that step copied the options screen's working copy
    // over the running settings again, "No" would be lost.
    P->MainMenuObj.Select(miStart);
    Press(scan::Enter);
    EXPECT_EQ(P->Settings.CountryText(), "No");
}

} // namespace
