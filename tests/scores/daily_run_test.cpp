// The daily run with the real program, screens and online client against a service on the
// loopback address that speaks docs/daily.md: START offers it beside a game, the daily game
// is asked for while the frame goes on and kept as it comes, the first of the day ranks and
// the next plays for practice (the HUD says which, after a restart too), the result goes
// signed over the day and the seed, and without a service the choice says why.
#include "core/files.h"
#include "core/hex.h"
#include "menus/daily_run.h"
#include "scores/game_numbers.h"
#include "shell/engine_init.h"

#include "scores/game_end_fixture.h"
#include "scores/player_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DailyRun : public GameEndFixture {
  protected:
    DailyRun() : GameEndFixture("korvanta_daily") {}

    void SetUp() override {
        GameEndFixture::SetUp();
        playerGames = true;
        service.SetDay(scores::UtcDay(static_cast<uint64_t>(std::time(nullptr))));
        Restart(service.Url());
    }

    // START, then DAILY.
    void ChooseDaily() {
        P->MainMenuObj.Select(miStart);
        Press(scan::Enter);
        ASSERT_EQ(P->GameState(), gsStartChoice);
        Press(scan::Right);
        EXPECT_EQ(P->StartChoiceObj.Selected, scDaily);
        Press(scan::Enter);
    }

    // Esc and YES: the game is left, and its end goes its way to the menus.
    void LeaveTheGame() {
        Press(scan::Esc);
        ASSERT_EQ(P->GameState(), gsConfirmExitToMenu);
        P->ExitMenuObj.Selected = dcYes;
        Press(scan::Enter);
        if (P->GameState() == gsEntryName) Press(scan::Esc);
        ASSERT_EQ(P->GameState(), gsMainMenu);
    }

    std::optional<scores::KeptDaily> KeptFile() {
        const auto bytes =
            ReadFileBytes(saveRoot / scores::kDailyGameFile, scores::kDailyGameFileSize);
        return bytes ? scores::DecodeKeptDaily(*bytes) : std::nullopt;
    }

    PlayerService service;
};

TEST_F(DailyRun, StartOffersAGameOrTheDailyRunByKeysAndPointer) {
    P->MainMenuObj.Select(miStart);
    Press(scan::Enter);
    ASSERT_EQ(P->GameState(), gsStartChoice);
    EXPECT_TRUE(Shows("Which Game?"));
    EXPECT_TRUE(E().sprite(P->StartChoiceObj.GameSprite).visible);
    EXPECT_TRUE(E().sprite(P->ExitMenuObj.FrameSprite).visible) << "in the dialog's box";
    Press(scan::Esc);
    EXPECT_EQ(P->GameState(), gsMainMenu);

    P->MainMenuObj.Select(miStart);
    Press(scan::Enter);
    // The pointer over DAILY lights it; a click on GAME begins a game.
    E().mouseMove(float((2.5 + 16) / 32.0), float((12 + 2.5) / 24.0));
    Frame();
    EXPECT_EQ(P->StartChoiceObj.Selected, scDaily);
    E().mouseMove(float((-2 + 16) / 32.0), float((12 + 2.5) / 24.0));
    Frame();
    E().mouseClick(0);
    Frame();
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_FALSE(IsDailyGame(*P));
    EXPECT_TRUE(service.DailyGames().empty());
    EXPECT_FALSE(Shows("DAILY RUN"));
}

// The daily game is asked for while the frames go on, and begins as it comes; the first of
// the day ranks, the next is practice, and the HUD says which.
TEST_F(DailyRun, TheFirstDailyGameOfTheDayRanksAndTheNextIsPractice) {
    service.HoldDailyGames();
    ChooseDaily();
    ASSERT_EQ(P->GameState(), gsDailyWait);
    const uint64_t frames = P->Frames;
    Frame(30);
    EXPECT_EQ(P->Frames, frames + 30) << "the frame is not held up";
    EXPECT_EQ(P->GameState(), gsDailyWait);
    EXPECT_TRUE(Shows("Please wait..."));
    EXPECT_TRUE(E().sprite(P->StartChoiceObj.Spinner.Dots[0]).visible);
    service.Release();
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsPlaying; }));
    EXPECT_FALSE(E().sprite(P->StartChoiceObj.Spinner.Dots[0]).visible);
    ASSERT_EQ(service.DailyGames().size(), 1u);
    EXPECT_TRUE(service.DailyGames()[0].ranked);
    EXPECT_TRUE(IsDailyGame(*P));
    EXPECT_FALSE(IsDailyPractice(*P));
    Frame();
    EXPECT_TRUE(Shows("DAILY RUN"));
    const auto kept = KeptFile();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->begun) << "a daily game is not played twice";
    EXPECT_EQ(kept->game.number.number, service.DailyGames()[0].game);
    EXPECT_EQ(P->Run.Run().origin.number, kept->game.number);
    // The day's levels: the same seed as every player's that day, carried in the recording.
    const std::string day = service.DailyGames()[0].day;
    EXPECT_EQ(P->Run.Run().origin.origin, RunOrigin::Daily);
    EXPECT_EQ(P->Run.Run().seed, service.DaySeed(day));
    EXPECT_EQ(P->Game.GameSeed, service.DaySeed(day));
    EXPECT_EQ(std::string(P->Run.Run().origin.day.begin(), P->Run.Run().origin.day.end()), day);
    EXPECT_FALSE(P->KeptNumber && P->KeptNumber->number == kept->game.number);

    LeaveTheGame();
    ChooseDaily();
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsPlaying; }));
    ASSERT_EQ(service.DailyGames().size(), 2u);
    EXPECT_FALSE(service.DailyGames()[1].ranked);
    EXPECT_TRUE(IsDailyPractice(*P));
    Frame();
    EXPECT_TRUE(Shows("DAILY RUN - PRACTICE"));

    // After a restart the game comes back as it was, and so does the HUD's word.
    AltEnter();
    Frame(10);
    MakeProgram();
    P->OnlineClient.config.service = service.Url();
    ASSERT_TRUE(FormCreate(*P));
    Frame(3);
    ASSERT_EQ(P->GameState(), gsPlaying);
    Frame();
    EXPECT_TRUE(Shows("DAILY RUN - PRACTICE"));
}

// The answer came after the player had gone back: its attempt is spent, so it is kept and
// the next DAILY begins with it at once, asking nothing.
TEST_F(DailyRun, ADailyGameThatCameAfterThePlayerLeftIsKeptForTheNextChoice) {
    service.HoldDailyGames();
    ChooseDaily();
    ASSERT_EQ(P->GameState(), gsDailyWait);
    Press(scan::Esc);
    EXPECT_EQ(P->GameState(), gsStartChoice);
    service.Release();
    ASSERT_TRUE(FramesUntil([&] { return KeptFile().has_value(); }));
    EXPECT_EQ(P->GameState(), gsStartChoice) << "nobody waits for it now";
    EXPECT_FALSE(KeptFile()->begun);
    Press(scan::Esc);

    Restart(service.Url());
    ChooseDaily();
    EXPECT_EQ(P->GameState(), gsPlaying) << "begun at once";
    EXPECT_EQ(service.DailyGames().size(), 1u);
    EXPECT_FALSE(IsDailyPractice(*P)) << "the day's ranked attempt";
}

TEST_F(DailyRun, WithoutAServiceTheChoiceSaysWhyAndTheGameIsStillThere) {
    service.GoDown(true);
    ChooseDaily();
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsStartChoice; }));
    Frame();
    EXPECT_TRUE(Shows("No daily run now:"));
    EXPECT_TRUE(Shows("busy"));
    EXPECT_FALSE(KeptFile());
    Press(scan::Left); // GAME
    Press(scan::Enter);
    EXPECT_EQ(P->GameState(), gsPlaying);

    // One that does not answer at all.
    Restart(GameEndFixture::service.Url());
    ChooseDaily();
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsStartChoice; }, 2000));
    Frame();
    EXPECT_TRUE(Shows("the score service did not answer"));
}

// The daily game's result goes to the service signed over its day and seed, and the
// service takes it as the day's ranked attempt; it is offered even when it enters nothing
// of the local table.
TEST_F(DailyRun, ADailyResultIsSentSignedOverItsDayAndSeed) {
    ChooseDaily();
    ASSERT_TRUE(FramesUntil([&] { return P->GameState() == gsPlaying; }));
    Frame(20);
    P->Game.SetLives(1);
    P->Game.SetScore(50); // below every entry of the local table
    for (int i = 0; i < 10 && P->Game.GetEnergy() > 0; ++i) DamageHero(*P, 1);
    ASSERT_TRUE(RunUntil(gsEntryName, 600));
    SendAsA();
    ASSERT_TRUE(RunUntil(gsMainMenu));
    const auto ranked = service.Ranked();
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].day, service.DailyGames()[0].day);
    EXPECT_TRUE(ranked[0].ranked);
    EXPECT_EQ(ranked[0].score, "50");
    EXPECT_EQ(P->HighScores, DefaultHighScores()) << "the local table takes nothing";
}

} // namespace
