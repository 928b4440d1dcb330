// Faults of the high-score paths, each as the player would meet it: a restart into the entry
// form, a table or a result file that cannot be written, a restart while the table asks to
// be cleared, and an opener looked up in the current folder.
#include "shell_fixture.h"

#include "core/desktop.h"
#include "menus/player_files.h"
#include "menus/score_screens.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace {

// Files whose writes fail when their name holds `failing`.
class FailingFiles : public FileOps {
  public:
    explicit FailingFiles(std::string failing) : failing_(std::move(failing)) {}
    bool Write(const std::filesystem::path& f, std::span<const uint8_t> b) override {
        if (f.filename().string().find(failing_) != std::string::npos) return false;
        return FileOps::Write(f, b);
    }

  private:
    std::string failing_;
};

class HighScoreFaults : public ShellFixture {
  protected:
    void EnterAHighScore() {
        StartPlaying();
        G().SetScore(5000);
        ASSERT_TRUE(OpenEntryForm(*P));
    }
    void SetCountry(const std::string& country) {
        P->Settings.CountryLength = static_cast<uint8_t>(country.size());
        std::copy(country.begin(), country.end(), P->Settings.Country.begin());
        ASSERT_TRUE(WriteSettings(*P, P->Settings));
    }
};

TEST_F(HighScoreFaults, ARestartIntoTheEntryFormKeepsTheCountryOfTheOptions) {
    Start();
    SetCountry("Chile");
    EnterAHighScore();
    ASSERT_EQ(P->RecordInputMenuObj.CountryText(), "Chile");
    SaveAndRestart(gsEntryForm);
    ASSERT_EQ(P->GameState(), gsEntryName);
    EXPECT_EQ(P->RecordInputMenuObj.CountryText(), "Chile");
    StoreResult(*P); // OK
    EXPECT_EQ(P->GameState(), gsConfirmSendResult);
    EXPECT_EQ(P->Settings.CountryText(), "Chile") << "OK kept the country of the options";
}

TEST_F(HighScoreFaults, ATableThatCannotBeWrittenIsKeptAndThePlayerIsTold) {
    Start();
    EnterAHighScore();
    FailingFiles failing("records.dat");
    P->UseFiles(&failing);
    testing::internal::CaptureStderr();
    StoreResult(*P);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("records.dat could not be written"), std::string::npos) << said;
    EXPECT_EQ(P->HighScores[0].Score, 5000) << "the table in memory keeps the result";
    Press(scan::Esc); // No: the table
    ASSERT_EQ(P->GameState(), gsHighScores);
    EXPECT_TRUE(Printed("The high-score table could not be saved"));
    Frame(600); // it stays while the file is not written
    EXPECT_TRUE(Printed("The high-score table could not be saved"));
    // A later write that works takes the warning away.
    P->UseFiles(nullptr);
    P->MainMenuObj.ChooseHighScores();
    P->RecordsMenuObj.AskClearTable();
    P->ExitMenuObj.Answer(dcYes);
    Frame();
    EXPECT_FALSE(Printed("The high-score table could not be saved"));
}

TEST_F(HighScoreFaults, TheRestartRecordIsWrittenWhenTheResultBesideItCannotBe) {
    Start();
    StartPlaying();
    G().SetScore(5000);
    P->ChangeState(gsHeroDead); // the death wait keeps the result beside the record
    FailingFiles failing("result.dat");
    P->UseFiles(&failing);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteRestartRecord(*P, 1)) << "the failure is reported";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("result.dat could not be written"), std::string::npos) << said;
    EXPECT_EQ(Read("data/boss.dat"), (Bytes{1, gsHeroDead, 0, 0, 0, 0})) << "the record is there";
}

TEST_F(HighScoreFaults, ARestartWhileClearingIsAskedComesBackWithTheWholeScreen) {
    Start();
    P->MainMenuObj.ChooseHighScores();
    P->RecordsMenuObj.AskClearTable();
    ASSERT_EQ(P->GameState(), gsConfirmClearScores);
    KeepForRestart(*P, 1);
    Start();
    ASSERT_EQ(P->GameState(), gsConfirmClearScores);
    for (uint8_t item = miStart; item <= miExit; ++item)
        EXPECT_TRUE(Visible(P->MainMenuObj.ActiveSprite(item))) << "main menu item " << int(item);
    EXPECT_TRUE(Visible(P->RecordsMenuObj.TableSprite));
    EXPECT_TRUE(Visible(P->ExitMenuObj.FrameSprite));
    Press(scan::Esc); // No
    EXPECT_EQ(P->GameState(), gsHighScores);
}

// xdg-open is looked for in absolute folders of PATH only: one in a relative folder (the
// current one, say) is never started.
TEST(Desktop, AnOpenerInARelativeFolderOfThePathIsNotStarted) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvanta-opener-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "bin");
    const auto marker = dir / "ran";
    {
        std::ofstream script(dir / "bin/xdg-open");
        script << "#!/bin/sh\n: > '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
    const auto oldDir = std::filesystem::current_path();
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::filesystem::current_path(dir);
    setenv("PATH", "bin:./bin", 1);
    const bool opened = RealDesktop().Open("https://example.invalid/");
    setenv("PATH", (dir / "bin").c_str(), 1); // the same opener by its absolute folder
    const bool openedAbsolute = RealDesktop().Open("https://example.invalid/");
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::current_path(oldDir);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(openedAbsolute);
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the absolute one ran";
    std::filesystem::remove_all(dir);
}

// What became of an opener is told once it ends: its exit status, which the game reads to
// stay on screen when it failed.
TEST(Desktop, TheOpenersExitStatusIsTold) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvanta-status-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);
    for (int code : {0, 3, 4}) {
        {
            std::ofstream script(dir / "xdg-open");
            script << "#!/bin/sh\nexit " << code << "\n";
        }
        std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
        auto told = std::make_shared<std::atomic<int>>(-1);
        EXPECT_TRUE(RealDesktop().OpenAndFollow("https://example.invalid/",
                                                [told](int status) { told->store(status); }));
        for (int i = 0; i < 500 && told->load() < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(told->load(), code);
    }
    std::filesystem::remove(dir / "xdg-open");
    EXPECT_FALSE(RealDesktop().OpenAndFollow("https://example.invalid/", [](int) {}))
        << "no opener at all";
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
