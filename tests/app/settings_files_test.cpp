/*
 * Checks the small binary files a program reads at its start: settings, restart record, finished
 * result and window size. Tests put exact bytes in the save folder, make a program, run
 * LoadStartupFiles and compare both the program and the files afterwards. A damaged settings,
 * restart or window file is moved to a name ending in ".bad" and defaults take over. Restart files
 * outlive loading and go only with ForgetRestartFiles, so the order of those two calls matters.
 */
#include "app/settings_files.h"
#include "core/files.h"
#include "core/settings_file.h"
#include "menus/player_files.h"
#include "scores/result_file.h"
#include "shell/core_fixture.h"

#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class SettingsFiles : public CoreFixture {
  protected:
    std::filesystem::path Settings() { return saveRoot / "data/settings.dat"; }
    std::filesystem::path Boss() { return saveRoot / "data/boss.dat"; }
    std::filesystem::path Window() { return saveRoot / "data/window.dat"; }

    // A missing file reads as no bytes, the same as an empty one, so tests that care about the
    // difference also ask whether the file exists.
    Bytes Read(const std::filesystem::path& f) { return ReadFileBytes(f, 1000).value_or(Bytes{}); }
    void Put(const std::filesystem::path& f, const Bytes& b) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file before the next step reads it.
        std::ofstream(f, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    static Bytes Defaults() {
        return {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 1, 0, 0};
    }
};

TEST_F(SettingsFiles, FirstRunWritesTheDefaultsByteForByte) {
    Make();
    LoadStartupFiles(*P);
    EXPECT_EQ(Read(Settings()), Defaults());
    EXPECT_EQ(P->Settings, TSettings{});
    // No temporary file may stay behind once the settings are written.
    EXPECT_FALSE(std::filesystem::exists(Settings().string() + ".tmp"));
}

TEST_F(SettingsFiles, EveryFieldRoundTripsInItsPlace) {
    TSettings s;
    s.Windowed = 0;
    s.SoundOn = 0;
    s.MusicOn = 1;
    s.CountryLength = 5;
    std::copy_n("Spain", 5, s.Country.begin());
    s.BossKey = 0x3B; // F1
    s.BossShift = 1;
    s.BossAlt = 0;
    s.BossCtrl = 1;
    auto bytes = EncodeSettings(s);
    // The country always takes ten bytes after its length, padded with zeros, so the boss key
    // stays at offset 14 for a name of any length. The key fills two bytes, low one first, and its
    // flags follow.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
              (Bytes{0, 0, 1, 5, 'S', 'p', 'a', 'i', 'n', 0, 0, 0, 0, 0, 0x3B, 0, 1, 0, 1, 0}));
    EXPECT_EQ(DecodeSettings(bytes), s);
    // The defaults have to survive encoding too, including a country of length 0.
    EXPECT_EQ(DecodeSettings(EncodeSettings(TSettings{})), TSettings{});
}

TEST_F(SettingsFiles, DamagedSettingsAreKeptAsideAndTheDefaultsUsed) {
    struct Case {
        const char* why;
        Bytes bytes;
    };
    // Each copy differs from valid settings in one respect, so a refusal can have only one cause.
    // Offset 3 is the country's length, with ten as the limit. A 1 at offset 15 adds 256 to the
    // key, more than one byte holds.
    Bytes longCountry = Defaults(), badFlag = Defaults(), wideKey = Defaults();
    longCountry[3] = 11;
    badFlag[0] = 2;
    wideKey[15] = 1;
    Bytes oversized = Defaults(), shortened = Defaults();
    oversized.push_back(0);
    shortened.pop_back();
    const Case cases[] = {{"empty", {}},
                          {"short", shortened},
                          {"oversized", oversized},
                          {"country longer than ten", longCountry},
                          {"flag neither 0 nor 1", badFlag},
                          {"key beyond one byte", wideKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Put(Settings(), c.bytes);
        Make();
        // Moved off its default so that LoadStartupFiles has to restore the defaults, not merely
        // leave a fresh program alone.
        P->Settings.SoundOn = 0;
        testing::internal::CaptureStderr();
        LoadStartupFiles(*P);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(P->Settings, TSettings{});
        EXPECT_EQ(Read(Settings()), Defaults());
        // The same ".bad" name serves each case, so a later damaged file has to replace the one
        // kept before.
        EXPECT_EQ(Read(Settings().string() + ".bad"), c.bytes);
        EXPECT_NE(err.find("settings.dat"), std::string::npos);
        // One line break means one line of warning for one damaged file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    }
}

TEST_F(SettingsFiles, RestartRecordIsReadOnceAndDeleted) {
    // The second byte is the game state. Restarted is expected to be 1 after loading although the
    // first byte is 0.
    Put(Boss(), {0, gsPaused, 0, 0, 1, 0});
    Make();
    LoadStartupFiles(*P);
    // It stays until the engine has started with it (a copy closed before its engine ever
    // started leaves it for the next start), then it goes.
    EXPECT_TRUE(std::filesystem::exists(Boss()));
    // Deleting is a separate step from loading; without it the next start would read the same
    // record again.
    ForgetRestartFiles(*P);
    EXPECT_FALSE(std::filesystem::exists(Boss()));
    EXPECT_EQ(P->GameState(), gsPaused);
    EXPECT_EQ(P->InMenus, 0);
    EXPECT_EQ(P->RestartRecord.Restarted, 1);
    EXPECT_EQ(P->RestartRecord.StartShown, 0);
    EXPECT_EQ(P->RestartRecord.OpenHomePage, 1);

    // The next restart carries the bytes it did not set on (the home page is asked again).
    P->ChangeState(gsOptions);
    P->InMenus = 1;
    // The state and InMenus come from the program as it is now, which is why both are changed just
    // before.
    ASSERT_TRUE(WriteRestartRecord(*P, 1));
    EXPECT_EQ(Read(Boss()), (Bytes{1, gsOptions, 1, 1, 1, 0}));

    Make(); // a second start reads it, then nothing
    LoadStartupFiles(*P);
    EXPECT_EQ(P->GameState(), gsOptions);
    ForgetRestartFiles(*P);
    Make();
    LoadStartupFiles(*P);
    // With no record left, Restarted stays 0 and LoadStartupFiles chooses no state.
    EXPECT_EQ(P->RestartRecord.Restarted, 0);
    EXPECT_EQ(P->GameState(), 0);
}

TEST_F(SettingsFiles, DamagedRestartRecordStartsAtTheMainMenu) {
    // One byte short, one byte long, a state number that does not exist, and a 7 in the third
    // byte, which normally holds 0 or 1.
    const Bytes cases[] = {{1, gsPaused, 0, 0, 0},
                           {1, gsPaused, 0, 0, 0, 0, 0},
                           {1, 99, 0, 0, 0, 0},
                           {1, gsPaused, 7, 0, 0, 0}};
    for (const auto& bytes : cases) {
        Put(Boss(), bytes);
        Make();
        testing::internal::CaptureStderr();
        // The whole of FormCreate runs here, because the test is about where the program ends up,
        // and LoadStartupFiles alone leaves the state at 0 when there is no record.
        ASSERT_TRUE(FormCreate(*P));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(P->GameState(), gsMainMenu);
        EXPECT_EQ(P->RestartRecord.Restarted, 0);
        EXPECT_FALSE(std::filesystem::exists(Boss()));
        EXPECT_EQ(Read(Boss().string() + ".bad"), bytes);
        EXPECT_NE(err.find("boss.dat"), std::string::npos);
    }
}

TEST_F(SettingsFiles, AFinishedGamesResultTravelsBesideTheRestartRecord) {
    TFinishedResult r;
    r.Score = 123456;
    r.EntryPosition = 3;
    r.NameLength = 3;
    std::copy_n("Ada", 3, r.Name.begin());
    const auto bytes = EncodeFinishedResult(r);
    // Numbers take four bytes, low one first: 0x40 + 0xE2 * 256 + 1 * 65536 is 64 + 57856 + 65536
    // = 123456. The place follows at offset 4, the name's length at 8 and ten bytes for the name,
    // 19 in all.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
              (Bytes{0x40, 0xE2, 1, 0, 3, 0, 0, 0, 3, 'A', 'd', 'a', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DecodeFinishedResult(bytes), r);
    // Both copies are taken before either is changed, so each carries one fault: a name length or
    // a place of 11. The check after them drops the last byte instead.
    Bytes longName(bytes.begin(), bytes.end()), farPlace = longName;
    longName[8] = 11;
    farPlace[4] = 11;
    EXPECT_FALSE(DecodeFinishedResult(longName));
    EXPECT_FALSE(DecodeFinishedResult(farPlace));
    EXPECT_FALSE(DecodeFinishedResult(Bytes(bytes.begin(), bytes.end() - 1)));

    // A record that resumes the death wait without its result opens the main menu; with
    // it, the score comes back.
    const std::filesystem::path result = saveRoot / "data/result.dat";
    for (bool withResult : {false, true}) {
        SCOPED_TRACE(withResult);
        Put(Boss(), {1, gsHeroDead, 0, 0, 0, 0});
        if (withResult) Put(result, Bytes(bytes.begin(), bytes.end()));
        Make();
        // Captured only to keep any warning out of the test's output; the text is not examined.
        testing::internal::CaptureStderr();
        LoadStartupFiles(*P);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(P->GameState(), withResult ? gsHeroDead : gsMainMenu);
        if (withResult) {
            EXPECT_EQ(P->Game.GetScore(), 123456);
            EXPECT_EQ(P->EntryPosition, 3);
            EXPECT_EQ(P->RecordInputMenuObj.NameText(), "Ada");
        }
        ForgetRestartFiles(*P); // as the engine starts
        // Holds on both passes: the result must go together with the restart record, or a later
        // start could find an old score.
        EXPECT_FALSE(std::filesystem::exists(result));
    }
}

TEST_F(SettingsFiles, DisplayModeForcedForOneRunIsNotSaved) {
    Put(Settings(), Defaults());
    ProgramConfig config;
    config.assetRoot = KORVANTA_BUILD_DIR;
    config.saveRoot = saveRoot;
    config.clock = &clock;
    // Asks for full screen in this run, against the 1 stored in the settings file.
    config.windowedOverride = 0;
    P = std::make_unique<Program>(config);
    LoadStartupFiles(*P);
    EXPECT_EQ(P->Settings.Windowed, 0);
    P->Settings.MusicOn = 0;
    // Settings.Windowed is 0 in memory by now, so writing it as it stands would make the forced
    // mode permanent. The stored 1 has to be kept while the change to the music goes through.
    ASSERT_TRUE(WriteSettings(*P, P->Settings));
    auto bytes = Read(Settings());
    EXPECT_EQ(bytes[0], 1) << "the stored display mode stays";
    EXPECT_EQ(bytes[2], 0) << "other changes are stored";
}

// The window's size lives in its own record, so the settings keep their 20 bytes.
TEST_F(SettingsFiles, WindowSizeComesBackAndOnlyAWindowStoresIt) {
    // Width and height take two bytes each, low one first: 0x0400 is 1024 and 0x0300 is 768.
    Put(Window(), {0x00, 0x04, 0x00, 0x03}); // 1024 x 768
    Make();
    LoadStartupFiles(*P);
    EXPECT_EQ(E().windowSize(), (engine::Engine::WindowSize{1024, 768}));
    EXPECT_EQ(Read(Settings()).size(), 20u);

    // Headless there is no window whose size could have changed: nothing is written.
    E().setWindowSize({1000, 700});
    SaveWindowSize(*P);
    EXPECT_EQ(Read(Window()), (Bytes{0x00, 0x04, 0x00, 0x03}));

    ProgramConfig config;
    config.backend = engine::Backend::Sdl; // never opened here
    config.assetRoot = KORVANTA_BUILD_DIR;
    config.saveRoot = saveRoot;
    config.clock = &clock;
    // The old program is destroyed before the new one is built. Assignment alone would build the
    // new one while the old still existed.
    P.reset();
    P = std::make_unique<Program>(config);
    E().setWindowSize({1000, 700});
    SaveWindowSize(*P);
    // 1000 is 0x03E8 and 700 is 0x02BC, again with the low byte first.
    EXPECT_EQ(Read(Window()), (Bytes{0xE8, 0x03, 0xBC, 0x02}));
    EXPECT_FALSE(std::filesystem::exists(Window().string() + ".tmp"));
    EXPECT_EQ(DecodeWindowSize(EncodeWindowSize({1000, 700})),
              (engine::Engine::WindowSize{1000, 700}));
}

TEST_F(SettingsFiles, DamagedWindowSizeIsKeptAsideAndTheWindowOpensAt800By600) {
    struct Case {
        const char* why;
        Bytes bytes;
    };
    // Besides the wrong lengths, one width lies below the range and one height above it: 99 is too
    // small, and 0x4001, which is 16385, too large.
    const Case cases[] = {{"short", {0x00, 0x04, 0x00}},
                          {"long", {0x00, 0x04, 0x00, 0x03, 0x00}},
                          {"empty", {}},
                          {"too narrow", {99, 0, 0x00, 0x03}},
                          {"too tall", {0x00, 0x04, 0x01, 0x40}}}; // 16385
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Removed so that a file kept by the case before cannot pass for this one's.
        std::filesystem::remove(Window().string() + ".bad");
        Put(Window(), c.bytes);
        Make();
        LoadStartupFiles(*P);
        EXPECT_EQ(E().windowSize(), (engine::Engine::WindowSize{800, 600}));
        // Unlike the settings, a damaged window size is not replaced by a file of defaults: 800 by
        // 600 is used and nothing is written.
        EXPECT_FALSE(std::filesystem::exists(Window()));
        EXPECT_EQ(Read(Window().string() + ".bad"), c.bytes);
    }
}

} // namespace
