// The keys that work in every state, play keys, and the pointer.
#include "app/settings_files.h"
#include "core/settings_file.h"
#include "menu_fixture.h"
#include "menus/key_names.h"
#include "menus/text_field.h"
#include "scores/codec.h"
#include "shell/mouse.h"

namespace {

// Codes without a name, negative and very large ones included, must give an empty string.
TEST(KeyNames, NamesByScanCode) {
    const std::pair<int, const char*> cases[] = {
        {1, "ESCAPE"}, {2, "1"},    {11, "0"},   {12, "-"},   {14, "BACKSPACE"}, {15, "TAB"},
        {16, "Q"},     {27, "]"},   {30, "A"},   {38, "L"},   {44, "Z"},         {50, "M"},
        {59, "F1"},    {68, "F10"}, {87, "F11"}, {88, "F12"}, {0, ""},           {28, ""},
        {39, ""},      {69, ""},    {200, ""},   {-1, ""},    {1000, ""},
    };
    for (auto [code, name] : cases) EXPECT_EQ(KeyName(code), name) << code;
}

// The rows share one field and run in order, each starting from the text the row before left, so a
// row added or moved changes what the later ones must expect. Ten characters is the limit: "Ab
// xyz" has six, so only "qwer" of "qwertyu" goes in, and the stroke still counts as Letter. At
// nine characters a space is refused, while at eight " e" just fits.
TEST(TextFields, AStrokeTypesItsLettersWhileThereIsRoom) {
    uint8_t length = 0;
    std::array<char, 10> chars{};
    // Refers to length and chars rather than copying them, which is why the checks below can read
    // the result from those two.
    const FieldText field{length, chars};
    const struct {
        KeyStroke stroke;
        TypedKey typed;
        const char* after;
    } cases[] = {
        {{57, " "}, TypedKey::None, ""}, // no space before the first word
        {{30, "A"}, TypedKey::Letter, "A"},
        {{48, "b"}, TypedKey::Letter, "Ab"},
        {{2, "1"}, TypedKey::None, "Ab"},
        {{57, " "}, TypedKey::Letter, "Ab "},
        {{57, " "}, TypedKey::None, "Ab "},       // nor two between words
        {{0, "\xc3\xa9"}, TypedKey::None, "Ab "}, // e acute, from an input method
        {{0, "xyz"}, TypedKey::Letter, "Ab xyz"}, // a whole word at once
        {{42, ""}, TypedKey::None, "Ab xyz"},     // Shift
        {{0, "qwertyu"}, TypedKey::Letter, "Ab xyzqwer"},
        {{scan::Enter, ""}, TypedKey::Enter, "Ab xyzqwer"},
        {{scan::Backspace, ""}, TypedKey::Backspace, "Ab xyzqwe"},
        {{57, " "}, TypedKey::None, "Ab xyzqwe"}, // no room left for a word after it
        {{scan::Backspace, ""}, TypedKey::Backspace, "Ab xyzqw"},
        {{0, " e"}, TypedKey::Letter, "Ab xyzqw e"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeStroke(c.stroke, field), c.typed) << c.stroke.text;
        // A full field has no room for a terminating zero, so the text is cut by length.
        EXPECT_EQ(std::string(chars.data(), length), c.after) << c.stroke.text;
    }
    length = 0;
    // Backspace is reported even when there is nothing to delete, but the unsigned length must
    // stay 0 and not wrap to 255.
    EXPECT_EQ(TypeStroke({scan::Backspace, ""}, field), TypedKey::Backspace);
    EXPECT_EQ(length, 0);
}

// What an edit leaves, as the files and the score service keep it.
TEST(TextFields, AnEndedEditKeepsWordsWithOneSpaceBetweenThem) {
    for (const char* typed : {"Costa Rica ", "  Sri  Lanka  ", "New Zealand", "a b c d e f"}) {
        uint8_t length = 0;
        std::array<char, 10> chars{};
        // One stroke per character with key code 0, the way text arrives that has no key of its
        // own.
        for (char c : std::string(typed)) TypeStroke({0, std::string(1, c)}, {length, chars});
        EndField({length, chars});
        const std::string kept(chars.data(), length);
        // The score codec's own check decides, so the field and the codec cannot drift apart on
        // what is allowed.
        EXPECT_EQ(scores::CheckFieldText(kept), scores::FieldFault::None)
            << typed << " -> " << kept;
    }
    uint8_t length = 0;
    std::array<char, 10> chars{};
    TypeStroke({0, "New Zealand"}, {length, chars});
    EXPECT_EQ(std::string(chars.data(), length), "New Zealan") << "ten characters, the space one";
    length = 0;
    TypeStroke({0, "Sri "}, {length, chars});
    // While typing, a space at the end has to stay, since a word may follow; ending the edit drops
    // it, so "Sri " goes from four characters to three.
    EndField({length, chars});
    EXPECT_EQ(std::string(chars.data(), length), "Sri");
}

using GlobalKeysTest = MenuFixture;

TEST_F(GlobalKeysTest, AltTabHeldKeepsTheSoundSettingsSavedFirst) {
    E().keyDown(scan::LAlt);
    E().keyDown(scan::Tab);
    // The keys stay down for three frames, but the sound settings may be saved just once. A second
    // save after the sound was suspended could put 0 over the saved 1, and restoring the window
    // would then leave the sound off.
    Frame(3);
    E().keyUp(scan::Tab);
    E().keyUp(scan::LAlt);
    EXPECT_EQ(E().windowState(), engine::WindowState::Minimized);
    EXPECT_EQ(P->SavedMusicOn, 1);
    EXPECT_EQ(P->SavedSoundOn, 1);
    E().restoreWindow();
    Frame();
    EXPECT_EQ(P->Settings.MusicOn, 1);
    EXPECT_EQ(P->Settings.SoundOn, 1);
    EXPECT_EQ(P->SoundSuspended, 0);
}

TEST_F(GlobalKeysTest, HideKeyInFullScreenRestartsMinimized) {
    // Changes only the setting, not the engine's window; the hide key goes by it and restarts
    // instead of minimizing.
    P->Settings.Windowed = 0;
    Press(16, {scan::LAlt});
    // The restart is only a timer switched on at this point, so the record can still be examined.
    EXPECT_TRUE(Restarting(1));
    EXPECT_EQ(P->RestartRecord.StartShown, 0);
    EXPECT_EQ(P->RestartRecord.SavedState, gsMainMenu);
    // The restart record as a file, which the next copy of the program needs to come back to the
    // saved state.
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/boss.dat"));
}

TEST_F(GlobalKeysTest, HideKeyDoesNothingAfterTheLastLife) {
    // Set directly, without playing a game to its end. The game runs in a window by default, so a
    // working hide key would show as Minimized.
    P->ChangeState(gsHeroDead);
    Press(16, {scan::LAlt});
    EXPECT_EQ(E().windowState(), engine::WindowState::Normal);
    EXPECT_EQ(State(), gsHeroDead);
}

TEST_F(GlobalKeysTest, HideKeyIsNotTypedIntoAField) {
    P->MainMenuObj.ChooseOptions();
    P->ChangeState(gsOptionsCountryEdit);
    // The field has to be open before the keys go down: a key already held as it opens types
    // nothing, and the test would then pass for the wrong reason.
    Frame();
    E().keyDown(scan::LAlt);
    E().keyDown(16);
    E().textInput("q"); // as X types Alt+Q
    Frame();
    E().keyUp(16);
    E().keyUp(scan::LAlt);
    Frame();
    // Both halves matter: the letter stayed out of the field, and the same stroke still hid the
    // window.
    EXPECT_EQ(P->OptSettings.CountryLength, 0);
    EXPECT_EQ(E().windowState(), engine::WindowState::Minimized);
}

TEST_F(GlobalKeysTest, AltEnterFlipsTheModeSavesAndRestarts) {
    Press(scan::Enter); // Start
    ASSERT_EQ(State(), gsPlaying);
    // Pausing first gives the record a state other than plain play to carry over.
    Press(scan::Pause);
    ASSERT_EQ(State(), gsPaused);
    E().keyDown(scan::RAlt);
    E().keyDown(scan::Enter);
    // One frame with both keys still down must be enough to save the game, store the settings and
    // set the restart timer.
    Frame();
    EXPECT_TRUE(std::filesystem::exists(saveRoot / "data/game.dat")) << "the game was saved";
    EXPECT_TRUE(Restarting(2));
    EXPECT_EQ(P->Settings.Windowed, 0);
    EXPECT_EQ(P->RestartRecord.StartShown, 1);
    EXPECT_EQ(P->RestartRecord.SavedState, gsPaused);
    // Read back from disk, since the running settings alone would not tell the next copy which
    // mode to open in.
    auto stored = ReadSettingsFile(saveRoot / "data/settings.dat");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Windowed, 0);
}

TEST_F(GlobalKeysTest, PauseTogglesDuringPlay) {
    Press(scan::Enter);
    ASSERT_EQ(State(), gsPlaying);
    Press(scan::Pause);
    EXPECT_EQ(State(), gsPaused);
    // Esc must neither resume nor leave a paused game.
    Press(scan::Esc);
    EXPECT_EQ(State(), gsPaused);
    Press(scan::Pause);
    EXPECT_EQ(State(), gsPlaying);
}

using PointerTest = MenuFixture;

TEST_F(PointerTest, ThePointerMapsToWorldUnits) {
    E().mouseMove(0.25f, 0.75f);
    // World x is 0.25 * 32 - 16 = -8, and y is 12 - 0.75 * 24 = -6, as y grows upward. The
    // position is current before a frame has run; the cursor sprite is checked after one.
    const WorldPoint at = PointerPosition();
    EXPECT_DOUBLE_EQ(at.x, -8);
    EXPECT_DOUBLE_EQ(at.y, -6);
    Frame();
    EXPECT_FLOAT_EQ(E().sprite(P->Assets.CursorSprite).location.x, -8);
    EXPECT_FLOAT_EQ(E().sprite(P->Assets.CursorSprite).location.y, -6);
}

TEST_F(PointerTest, HoverSelectsWithTheChangeSound) {
    const int before = ChangeSoundStarts();
    PointAt(9, -4.5);
    EXPECT_EQ(P->MainMenuObj.Selected(), miHighScores);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    PointAt(9.5, -4.5);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    // Off every item the selection stays.
    PointAt(-10, 0);
    EXPECT_EQ(P->MainMenuObj.Selected(), miHighScores);
}

TEST_F(PointerTest, APointerExactlyOnAnEdgeSelectsNothing) {
    // Moves the selection off Start, where the menu opens, so that a wrong hit on Start would
    // show.
    P->MainMenuObj.Select(miHelp);
    // x = 15 is Start's right edge (0.96875 and 0.375 are exact in binary).
    E().mouseMove(0.96875f, 0.375f);
    // Clicking as well as moving checks that the edge neither selects the item nor chooses it.
    E().mouseClick(0);
    Frame();
    EXPECT_EQ(P->MainMenuObj.Selected(), miHelp);
    EXPECT_EQ(State(), gsMainMenu);
    // Just inside, it does.
    PointAt(14.9, 3);
    EXPECT_EQ(P->MainMenuObj.Selected(), miStart);
}

TEST_F(PointerTest, ClickChoosesTheItemUnderThePointer) {
    ClickAt(9.4, -4.5);
    EXPECT_EQ(State(), gsHighScores);
    EXPECT_EQ(P->MainMenuObj.Selected(), miHighScores);
    // Clicked from within the high scores, with no return to the main menu first.
    ClickAt(9, -9.5);
    EXPECT_EQ(State(), gsConfirmExitGame);
}

TEST_F(PointerTest, DialogHoverChoosesSilently) {
    P->MainMenuObj.ChooseExit();
    // Counted after the dialog opens, so a sound made by opening it would not matter. Going from
    // Yes to No guarantees at least one real change of choice.
    const int before = ChangeSoundStarts();
    PointAt(-1.5, -2.5);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcYes);
    PointAt(2.5, -2.5);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    EXPECT_EQ(ChangeSoundStarts(), before);
}

} // namespace
