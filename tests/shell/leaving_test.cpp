// Leaving the program in the middle of a game loses nothing: the window's close command, a
// stop signal (a logout, a shutdown, Ctrl+C) and the hidden copy closed all keep the game,
// and the next start resumes it paused, or carries the finished game's result on to the
// table, once.
#include "shell_fixture.h"

#include "app/stop_signals.h"
#include "menus/score_screens.h"
#include "view/world_ops.h"

#include <csignal>
#include <string>

namespace {

using engine::WindowEvent;

enum class Leave { Close, Term, Hup, Int };

struct LeaveCase {
    Leave how;
    uint8_t state; // what the game is in when it is left
    const char* name;
};

std::string Name(const ::testing::TestParamInfo<LeaveCase>& info) {
    static const char* const ways[] = {"Close", "Term", "Hup", "Int"};
    return std::string(ways[int(info.param.how)]) + "_" + info.param.name;
}

class Leaving : public ShellFixture, public ::testing::WithParamInterface<LeaveCase> {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        HoldStopSignals();
    }

    void LeaveBy(Leave how) {
        switch (how) {
        case Leave::Close:
            Report(WindowEvent::Close);
            break;
        case Leave::Term:
            ASSERT_EQ(raise(SIGTERM), 0);
            break;
        case Leave::Hup:
            ASSERT_EQ(raise(SIGHUP), 0);
            break;
        case Leave::Int:
            ASSERT_EQ(raise(SIGINT), 0);
            break;
        }
        RunUntilClosed();
        ASSERT_TRUE(P->Form.Closed);
        EXPECT_EQ(P->Form.RestartKind, 0) << "no new copy";
        EndProgram(*P, {});
        EXPECT_TRUE(desktop.launches.empty());
    }

    // A game on level 1 with a score, in `state` as the play leaves it there.
    void PlayInto(uint8_t state, int32_t score) {
        Start();
        StartPlaying();
        Frame(20);
        G().SetScore(score);
        switch (state) {
        case gsLevelIntro: // the level was walked to its end
        case gsLevelStart:
            ClearLevel(*P);
            P->ChangeState(gsLevelIntro);
            if (state == gsLevelStart) P->ChangeState(gsLevelStart);
            break;
        case gsEntryName:
            ASSERT_TRUE(OpenEntryForm(*P));
            break;
        default:
            P->ChangeState(state);
        }
        ASSERT_EQ(P->GameState(), state);
    }

    // The finished game's entry, typed and stored: the table holds the score once.
    void StoreTheEntry(int32_t score) {
        for (int i = 0; i < 400 && P->GameState() != gsEntryName; ++i) Frame();
        ASSERT_EQ(P->GameState(), gsEntryName);
        Press(30, {scan::LShift}); // A
        Press(scan::Enter);
        Press(scan::Down);
        Press(scan::Down); // OK
        Press(scan::Enter);
        ASSERT_EQ(P->GameState(), gsConfirmSendResult);
        int times = 0;
        for (const auto& e : P->HighScores) times += e.Score == score;
        EXPECT_EQ(times, 1);
    }
};

TEST_P(Leaving, TheNextStartResumesTheGamePausedOrCarriesItsResultOnOnce) {
    const LeaveCase c = GetParam();
    const int32_t score = 5000; // enters the default table at the top
    PlayInto(c.state, score);
    const int32_t level = G().GetLevel(), lives = G().GetLives(), energy = G().GetEnergy();
    LeaveBy(c.how);

    Start(); // the player starts the game again, days later
    Frame(3);
    switch (c.state) {
    case gsPlaying:
    case gsPaused:
    case gsConfirmExitToMenu:
        EXPECT_EQ(P->GameState(), gsPaused);
        EXPECT_EQ(G().GetLevel(), level);
        EXPECT_EQ(G().GetLives(), lives);
        EXPECT_EQ(G().GetEnergy(), energy);
        EXPECT_EQ(G().GetScore(), score);
        EXPECT_TRUE(Visible(HL().BSprite)) << "the world is on screen";
        EXPECT_FALSE(Visible(P->ExitMenuObj.FrameSprite));
        break;
    case gsLevelIntro:
    case gsLevelStart:
        // The level that was about to start, built and waiting paused.
        EXPECT_EQ(P->GameState(), gsPaused);
        EXPECT_EQ(G().GetLevel(), 2);
        EXPECT_EQ(G().GetScore(), score);
        EXPECT_FALSE(G().Buildings.empty());
        break;
    case gsEntryName:
        EXPECT_EQ(P->GameState(), gsEntryName);
        EXPECT_EQ(G().GetScore(), score);
        StoreTheEntry(score);
        break;
    case gsHeroDead:
    case gsGameOver:
        EXPECT_EQ(G().GetScore(), score);
        StoreTheEntry(score);
        break;
    }
    // Kept for a crash until the game is saved again or ends; a start after one comes back
    // to where it stood, the result stored once.
    const uint8_t kept = P->GameState();
    ASSERT_TRUE(std::filesystem::exists(File("data/boss.dat")));
    Start();
    Frame(3);
    EXPECT_EQ(P->GameState(), kept);
    if (kept == gsConfirmSendResult) {
        int times = 0;
        for (const auto& e : P->HighScores) times += e.Score == score;
        EXPECT_EQ(times, 1);
        P->ExitMenuObj.Selected = dcNo;
    } else {
        Press(scan::Pause);
        Press(scan::Esc);
        ASSERT_EQ(P->GameState(), gsConfirmExitToMenu);
        P->ExitMenuObj.Selected = dcYes;
    }
    Press(scan::Enter);
    if (P->GameState() == gsEntryName) Press(scan::Esc); // the score would enter the table
    EXPECT_TRUE(HasStateFlag(P->GameState(), kMenus)) << int(P->GameState());
    EXPECT_FALSE(std::filesystem::exists(File("data/boss.dat"))) << "the game has ended";
}

std::vector<LeaveCase> Cases() {
    const std::pair<uint8_t, const char*> states[] = {
        {gsPlaying, "Playing"},    {gsPaused, "Paused"},         {gsConfirmExitToMenu, "Asking"},
        {gsLevelIntro, "Caption"}, {gsLevelStart, "LevelStart"}, {gsEntryName, "Entry"},
        {gsHeroDead, "DeathWait"}, {gsGameOver, "GameOver"},
    };
    std::vector<LeaveCase> cases;
    for (Leave how : {Leave::Close, Leave::Term, Leave::Hup, Leave::Int})
        for (const auto& [state, name] : states) cases.push_back({how, state, name});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, Leaving, ::testing::ValuesIn(Cases()), Name);

// The copy that the hide key in full screen starts waits minimized; closed before the player
// brings it back, it leaves the game it was to resume for the next start.
TEST_F(Leaving, TheHiddenCopyClosedLeavesTheGameForTheNextStart) {
    for (const auto& [state, paused] : {std::pair{gsPlaying, gsPaused}, {gsHeroDead, gsHeroDead}}) {
        SCOPED_TRACE(int(state));
        PlayInto(state, 5000);
        KeepForRestart(*P, 0); // what the hide key leaves in full screen
        Start();
        ASSERT_TRUE(P->Form.AwaitingActivation);
        LeaveBy(Leave::Close);
        Start();
        Frame(3);
        EXPECT_EQ(P->GameState(), paused);
        EXPECT_EQ(G().GetScore(), 5000);
        if (state == gsHeroDead) StoreTheEntry(5000);
    }
}

} // namespace
