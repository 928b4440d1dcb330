// The Controls screen, the loudness levels on the options screen, data/controls.dat and
// a game controller in the menus.
#include "app/settings_files.h"
#include "core/controls.h"
#include "core/files.h"
#include "core/settings_file.h"
#include "menu_fixture.h"

#include <fstream>

namespace {

using engine::PadInput;
// Scan codes, as keyDown takes them. X is already the charge's second default key, while F and G
// are the new keys the tests bind.
constexpr int F = 33, X = 45, G = 34;
// The id the test controller is added under; later button and axis calls must pass the same one.
constexpr int kPad = 3;

// A file that can't be read gives an empty vector, so a comparison with the expected bytes fails
// as a plain mismatch.
std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
    return ReadFileBytes(file, 4096).value_or(std::vector<uint8_t>{});
}

// The helpers work the screens through key presses and read the stored files back from saveRoot,
// so a test can compare P with what reached the disk.
class ControlsTest : public MenuFixture {
  protected:
    // Select puts the main menu on the item directly, so the current selection doesn't matter; the
    // screen itself is opened by a real Enter.
    void OpenOptions() {
        P->MainMenuObj.Select(miOptions);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsOptions);
    }

    void OpenControls() {
        OpenOptions();
        while (P->OptMenuObj.Selected != olControls) Press(scan::Down);
        Press(scan::Enter);
        ASSERT_EQ(State(), gsControls);
    }

    // Enter on an action's key column, then the new key.
    void BindOnScreen(ControlAction action, int slot, int key) {
        TControlsMenu& c = P->ControlsMenuObj;
        while (c.Selected != action + 1) Press(scan::Down);
        // The column may be left over from an earlier visit. There are two key columns, so one
        // press of Right reaches the other.
        if (c.Slot != slot) Press(scan::Right);
        Press(scan::Enter);
        // Enter only starts the wait. Without it the next press would run the menu instead of
        // becoming the binding.
        ASSERT_EQ(State(), gsControlsKeyWait);
        Press(key);
        EXPECT_EQ(State(), gsControls);
    }

    // Raw bytes, not decoded settings, so the tests also hold the stored size and byte positions.
    std::vector<uint8_t> SettingsBytes() { return FileBytes(saveRoot / "data/settings.dat"); }

    // Empty both when the file can't be read and when DecodeControls refuses its bytes.
    std::optional<TControls> ControlsFile() {
        auto bytes = ReadFileBytes(saveRoot / "data/controls.dat", kControlsSize);
        return bytes ? DecodeControls(*bytes) : std::nullopt;
    }

    // Down is the only key used, so a line higher up is reached by wrapping round; the tests go
    // from music to sound and also from sound to music.
    void SelectOptionsLine(uint8_t line) {
        while (P->OptMenuObj.Selected != line) Press(scan::Down);
    }
};

// No key is bound here, so the file found at the end was written by the start itself.
TEST_F(ControlsTest, TheDefaultsAreTheOriginalKeysWithXForTheCharge) {
    const TControls c = DefaultControls();
    EXPECT_EQ(P->Controls, c);
    EXPECT_EQ(c.Keys[caFire], (std::array<uint8_t, 2>{29, 157}));
    EXPECT_EQ(c.Keys[caCharge], (std::array<uint8_t, 2>{82, X}));
    ASSERT_TRUE(ControlsFile());
    EXPECT_EQ(*ControlsFile(), c);
}

TEST_F(ControlsTest, TheScreenWaitsForAKeyAndEscCancels) {
    OpenControls();
    EXPECT_TRUE(Visible(P->ControlsMenuObj.PanelSprite));
    EXPECT_FALSE(Visible(P->OptMenuObj.PanelSprite));
    EXPECT_TRUE(Printed("CHARGE S").text.size());
    Press(scan::Enter);
    EXPECT_EQ(State(), gsControlsKeyWait);
    EXPECT_EQ(Printed("...").text, "...");
    // The first Esc ends only the wait and is not taken as the new key; the second leaves the
    // screen.
    Press(scan::Esc);
    EXPECT_EQ(State(), gsControls);
    EXPECT_EQ(P->Controls, DefaultControls());
    Press(scan::Esc);
    EXPECT_EQ(State(), gsOptions);
    EXPECT_TRUE(Visible(P->OptMenuObj.PanelSprite));
    EXPECT_FALSE(Visible(P->ControlsMenuObj.PanelSprite));
}

TEST_F(ControlsTest, BindingSwapsAKeyUsedByAnotherActionAndIsStored) {
    OpenControls();
    BindOnScreen(caFire, 0, F);
    EXPECT_EQ(P->Controls.Keys[caFire][0], F);
    // Z belongs to hold-to-aim: bound to aim up's first column, aim up's Up goes to hold.
    BindOnScreen(caUp, 0, 44);
    EXPECT_EQ(P->Controls.Keys[caUp][0], 44);
    EXPECT_EQ(P->Controls.Keys[caHold][0], 200);
    // The arrows, Enter and Esc still run the menus: the jump's line comes next.
    EXPECT_EQ(P->ControlsMenuObj.Selected, caUp + 1);
    Press(scan::Down);
    EXPECT_EQ(P->ControlsMenuObj.Selected, caJump + 1);
    BindOnScreen(caJump, 1, G);
    EXPECT_EQ(P->Controls.Keys[caJump], (std::array<uint8_t, 2>{scan::Space, G}));
    ASSERT_TRUE(ControlsFile());
    EXPECT_EQ(*ControlsFile(), P->Controls);
    // A fresh start reads them back.
    const TControls bound = P->Controls;
    Start();
    EXPECT_EQ(P->Controls, bound);
}

// BindKey has to leave the key's old action with at least one key. It refuses, moves or swaps the
// key, depending on what the old action has left and what the target column can give back.
TEST_F(ControlsTest, AKeyForAnEmptyColumnIsNotTakenFromAnActionWithNoOther) {
    TControls c = DefaultControls();
    EXPECT_FALSE(BindKey(c, caUp, 1, 203)); // Left is the only key of its action
    // A refusal must leave the whole record untouched, not only the column asked for.
    EXPECT_EQ(c, DefaultControls());
    EXPECT_TRUE(BindKey(c, caUp, 1, G));
    // Fire goes from {29, 157} to {29, 0}: it keeps a key, so 157 simply moves and 0 marks the
    // empty column.
    EXPECT_TRUE(BindKey(c, caLeft, 1, 157)); // right Ctrl leaves fire with left Ctrl
    EXPECT_EQ(c.Keys[caFire], (std::array<uint8_t, 2>{29, 0}));
    // Fire now has only 29, but the target column holds 203, which fire gets in exchange.
    EXPECT_TRUE(BindKey(c, caLeft, 0, 29)); // fire's last key: swapped with Left
    EXPECT_EQ(c.Keys[caFire][0], 203);
}

// A key refused on the screen says why, until the player moves on.
TEST_F(ControlsTest, ARefusedKeySaysWhy) {
    OpenControls();
    BindOnScreen(caRight, 1, scan::Z);
    EXPECT_EQ(P->Controls, DefaultControls());
    const std::string why = "Z IS HOLD TO AIM'S ONLY KEY - GIVE IT ANOTHER FIRST";
    const engine::PrintView said = Printed(why);
    ASSERT_EQ(said.text, why);
    EXPECT_GT(said.r, 0.9f);
    EXPECT_LT(said.b, 0.5f);
    EXPECT_LE(said.right, 2.4f) << "inside the panel";
    EXPECT_TRUE(Printed("ENTER CHANGES  -  ESC BACK").text.empty());
    Press(scan::Enter); // the next wait
    EXPECT_TRUE(Printed(why).text.empty());
    Press(scan::Esc);
    BindOnScreen(caRight, 1, scan::Z);
    ASSERT_FALSE(Printed(why).text.empty());
    Press(scan::Down);
    EXPECT_TRUE(Printed(why).text.empty());
    EXPECT_FALSE(Printed("ENTER CHANGES  -  ESC BACK").text.empty());
}

TEST_F(ControlsTest, DefaultsRestoreTheKeysButKeepTheLevels) {
    OpenControls();
    BindOnScreen(caFire, 0, F);
    // Set in memory only. The 4 found in the file below shows that restoring the defaults stores
    // the levels along with the keys.
    P->Controls.MusicLevel = 4;
    while (P->ControlsMenuObj.Selected != kControlsDefaultsLine) Press(scan::Up);
    Press(scan::Enter);
    TControls expected = DefaultControls();
    expected.MusicLevel = 4;
    EXPECT_EQ(P->Controls, expected);
    EXPECT_EQ(*ControlsFile(), expected);
}

TEST_F(ControlsTest, ClicksChooseAColumnAndDefaults) {
    OpenControls();
    // Fire's second column (line 7, y 3.3 - 6 x 1.05).
    ClickAt(-6, 3.3 - 6 * 1.05 - 0.2);
    EXPECT_EQ(State(), gsControlsKeyWait);
    EXPECT_EQ(P->ControlsMenuObj.Selected, caFire + 1);
    EXPECT_EQ(P->ControlsMenuObj.Slot, 1);
    Press(G);
    EXPECT_EQ(P->Controls.Keys[caFire][1], G);
    // Defaults, printed below the ninth line (y 3.3 - 9 x 1.05 - 0.4).
    ClickAt(-13, 3.3 - 9 * 1.05 - 0.6);
    EXPECT_EQ(P->Controls, DefaultControls());
}

TEST_F(ControlsTest, LeftAndRightSetTheLoudnessAndZeroIsOff) {
    OpenOptions();
    SelectOptionsLine(olMusic);
    for (int i = 0; i < 3; ++i) Press(scan::Left);
    EXPECT_EQ(P->Controls.MusicLevel, 7);
    EXPECT_FLOAT_EQ(E().musicVolume(), 0.7f);
    EXPECT_EQ(P->Settings.MusicOn, 1);
    for (int i = 0; i < 7; ++i) Press(scan::Left);
    EXPECT_EQ(P->Settings.MusicOn, 0);
    EXPECT_EQ(SettingsBytes()[2], 0);
    EXPECT_EQ(P->Controls.MusicLevel, 1); // the last loudness heard comes back with Right
    Press(scan::Right);
    EXPECT_EQ(P->Settings.MusicOn, 1);
    EXPECT_EQ(SettingsBytes()[2], 1);

    // The effects level plays the change sound at the new level.
    SelectOptionsLine(olSound);
    const int before = ChangeSoundStarts();
    Press(scan::Left);
    EXPECT_EQ(ChangeSoundStarts(), before + 1);
    EXPECT_FLOAT_EQ(E().sound(P->Assets.MenuChangeSound).volume, 0.9f);
    EXPECT_EQ(ControlsFile()->SoundLevel, 9);
}

// Four steps down from 10 leave 6: cells 0 to 5 are at full alpha, and the others stay visible but
// dimmer.
TEST_F(ControlsTest, TheLevelBarsShowTheLoudness) {
    OpenOptions();
    SelectOptionsLine(olSound);
    for (int i = 0; i < 4; ++i) Press(scan::Left);
    Frame();
    const auto& cells = P->OptMenuObj.LevelCells[1];
    for (int i = 0; i < kMaxLevel; ++i) {
        EXPECT_TRUE(Visible(cells[i]));
        EXPECT_EQ(E().sprite(cells[i]).a == 1.0f, i < 6) << i;
    }
}

// After levels, bindings and a pad, settings.dat is still the 20 bytes of before.
TEST_F(ControlsTest, SettingsStayTwentyBytesWithTheirOwnValues) {
    OpenOptions();
    SelectOptionsLine(olSound);
    Press(scan::Left);
    SelectOptionsLine(olMusic);
    Press(scan::Left);
    SelectOptionsLine(olControls);
    Press(scan::Enter);
    BindOnScreen(caFire, 0, F);
    Press(scan::Esc);
    Press(scan::Esc);
    const auto bytes = SettingsBytes();
    ASSERT_EQ(bytes.size(), 20u);
    // One step down leaves music and sound switched on, so default settings are still the right
    // expectation; the levels and the new key must not show in this file.
    TSettings expected;
    const auto want = EncodeSettings(expected);
    EXPECT_EQ(bytes, std::vector<uint8_t>(want.begin(), want.end()));
}

TEST_F(ControlsTest, ADamagedFileGoesAsideAndTheDefaultsAreUsed) {
    const auto file = saveRoot / "data/controls.dat";
    auto good = EncodeControls(DefaultControls());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const Case cases[] = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"long",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"unknown version", with(4, 4)},
        {"version 1 of the length of 3", with(4, 1)},
        {"version 2 of the length of 3", with(4, 2)},
        {"level past ten", with(5, 11)},
        {"shake neither on nor off", with(7, 2)},
        {"a key twice", with(10, 203)},
        {"an action without a key", with(9, 0)},
        {"wrong count", with(8, caCount - 1)},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        Start();
        EXPECT_EQ(P->Controls, DefaultControls()) << c.what;
        EXPECT_EQ(FileBytes(file.string() + ".bad"), c.bytes) << c.what;
        EXPECT_EQ(FileBytes(file), good) << c.what;
    }
}

// A file of the first version, which had no screen shake and no jump, keeps its keys and
// levels, with the shake on and the jump on Space; the next change writes the current
// version.
TEST_F(ControlsTest, AFileOfTheFirstVersionIsReadWithTheShakeOnAndTheJumpOnSpace) {
    const auto file = saveRoot / "data/controls.dat";
    std::vector<uint8_t> v1 = {'K', 'C', 'T', 'L', 1, 7, 3, kControlsV2Actions};
    TControls keys = DefaultControls();
    ASSERT_TRUE(BindKey(keys, caFire, 0, F));
    for (int a = 0; a < caCount; ++a)
        if (a != caJump) v1.insert(v1.end(), keys.Keys[a].begin(), keys.Keys[a].end());
    ASSERT_EQ(v1.size(), kControlsV1Size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(v1.data()), std::streamsize(v1.size()));
    }
    Start();
    EXPECT_EQ(P->Controls.Keys, keys.Keys);
    EXPECT_EQ(P->Controls.SoundLevel, 7);
    EXPECT_EQ(P->Controls.MusicLevel, 3);
    EXPECT_EQ(P->Controls.ScreenShake, 1);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
    EXPECT_EQ(FileBytes(file), v1) << "read, not rewritten";
    OpenOptions();
    SelectOptionsLine(olShake);
    Press(scan::Right); // Off
    auto stored = DecodeControls(FileBytes(file));
    ASSERT_TRUE(stored);
    EXPECT_EQ(FileBytes(file).size(), kControlsSize);
    EXPECT_EQ(stored->ScreenShake, 0);
    EXPECT_EQ(stored->Keys, keys.Keys);
    EXPECT_EQ(stored->SoundLevel, 7);
}

// Keys of the second version that gave Space to another action leave the jump the first
// letter key none of them holds.
TEST_F(ControlsTest, AFileOfTheSecondVersionWithSpaceTakenGivesTheJumpAFreeLetter) {
    std::vector<uint8_t> v2 = {'K', 'C', 'T', 'L', 2, 10, 10, 0, kControlsV2Actions};
    TControls keys = DefaultControls();
    keys.Keys[caFire] = {scan::Space, 16}; // Space and Q
    keys.Keys[caCharge] = {17, 0};         // W
    for (int a = 0; a < caCount; ++a)
        if (a != caJump) v2.insert(v2.end(), keys.Keys[a].begin(), keys.Keys[a].end());
    ASSERT_EQ(v2.size(), kControlsV2Size);
    const auto read = DecodeControls(v2);
    ASSERT_TRUE(read);
    keys.Keys[caJump] = {18, 0}; // E
    EXPECT_EQ(read->Keys, keys.Keys);
    EXPECT_EQ(read->ScreenShake, 0);
}

// The first help page lists the keys in use and the pad buttons; the list goes with it.
TEST_F(ControlsTest, TheFirstHelpPageListsTheKeysInUse) {
    ASSERT_TRUE(BindKey(P->Controls, caFire, 1, F));
    P->MainMenuObj.Select(miHelp);
    Press(scan::Enter);
    ASSERT_EQ(State(), gsHelp);
    EXPECT_EQ(Printed("CTRL, F").text, "CTRL, F");
    EXPECT_EQ(Printed("PAD 0, X").text, "PAD 0, X");
    EXPECT_EQ(Printed("AIM UP, JUMP").text, "AIM UP, JUMP");
    EXPECT_EQ(Printed("D-PAD UP").text, "D-PAD UP");
    EXPECT_EQ(Printed("SPACE").text, "SPACE");
    Press(scan::Enter); // Next
    EXPECT_TRUE(PrintedTexts().empty());
    Press(scan::Left); // Previous
    Press(scan::Enter);
    EXPECT_EQ(Printed("CTRL, F").text, "CTRL, F");
    Press(scan::Esc);
    EXPECT_EQ(State(), gsMainMenu);
    EXPECT_TRUE(PrintedTexts().empty());
}

TEST_F(ControlsTest, APadRunsTheMenusAndItsBIsEscInADialog) {
    E().padAdded(kPad);
    P->MainMenuObj.Select(miStart);
    // A frame runs after the press and another after the release, so the next tap counts as a new
    // press.
    auto tap = [&](PadInput input) {
        E().padButton(kPad, input, true);
        Frame();
        E().padButton(kPad, input, false);
        Frame();
    };
    tap(PadInput::Down);
    EXPECT_EQ(P->MainMenuObj.Selected(), miHelp);
    // A held stick moves once, as a held key does.
    E().padAxis(kPad, engine::PadAxis::LeftY, 1.0f);
    // A hundred frames with the stick held move from Help to Options and no further.
    Frame(100);
    EXPECT_EQ(P->MainMenuObj.Selected(), miOptions);
    E().padAxis(kPad, engine::PadAxis::LeftY, 0.0f);
    Frame();
    P->MainMenuObj.Select(miExit);
    tap(PadInput::A);
    ASSERT_EQ(State(), gsConfirmExitGame);
    // B must answer No here, as Esc does, although A has just acted as Enter.
    tap(PadInput::B);
    EXPECT_EQ(State(), gsMainMenu);
}

} // namespace
