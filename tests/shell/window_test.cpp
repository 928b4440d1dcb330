#include "shell_fixture.h"

#include "app/stop_signals.h"
#include "view/world_ops.h"

#include <csignal>

namespace {

using engine::WindowEvent;
using engine::WindowState;

class Window : public ShellFixture {
  protected:
    // The copy that the hide key in full screen starts.
    void StartHiddenCopy() {
        Put("data/boss.dat", {0, gsMainMenu, 1, 0, 0, 0});
        Start();
    }

    size_t Spawned() const { return desktop.launches.size(); }
};

TEST_F(Window, HiddenCopyOpensMinimizedAndComesBackOnlyOnTheRestore) {
    StartHiddenCopy();
    EXPECT_EQ(E().windowState(), WindowState::Minimized);
    // Window managers give the new window focus: that is not the player bringing it back.
    Report(WindowEvent::FocusGained);
    Frame(3);
    EXPECT_EQ(E().windowState(), WindowState::Minimized);
    EXPECT_TRUE(P->Form.AwaitingActivation);
    EXPECT_EQ(P->Assets.MainFont, 0);

    Report(WindowEvent::Restore);
    Frame(2);
    EXPECT_FALSE(P->Form.AwaitingActivation);
    EXPECT_NE(P->Assets.MainFont, 0);
    EXPECT_EQ(P->GameState(), gsMainMenu);
}

TEST_F(Window, CloseRequestClosesTheHiddenCopy) {
    StartHiddenCopy();
    Report(WindowEvent::Close);
    // Between frames as the shell runs them: a waiting copy runs no frames of the game.
    for (int i = 0; i < 50 && !P->Form.Closed; ++i) {
        clock.advance(15);
        BetweenFrames(*P, clock.nowMs());
    }
    EXPECT_TRUE(P->Form.Closed);
    EXPECT_EQ(P->Form.RestartKind, 0);
    EndProgram(*P, {});
    EXPECT_EQ(Spawned(), 0u);
}

TEST_F(Window, HideKeyWhereMinimizeIsIgnoredFollowsTheRealWindow) {
    Start();
    E().honourWindowRequests(false); // a tiling manager
    Press(16, {scan::LAlt});
    Frame(5);
    EXPECT_EQ(E().windowState(), WindowState::Normal);
    EXPECT_EQ(P->SoundSuspended, 1) << "no sound back before the window went down";
    EXPECT_FALSE(E().sound(P->Assets.MenuMusic).playing);

    // A restart while silent stores the player's sound settings, not the silence.
    E().keyDown(scan::LAlt);
    E().keyDown(scan::Enter);
    RunUntilClosed();
    ASSERT_EQ(P->Form.RestartKind, 2);
    auto stored = ReadSettingsFile(File("data/settings.dat"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SoundOn, 1);
    EXPECT_EQ(stored->MusicOn, 1);
}

TEST_F(Window, SoundComesBackAfterTheMinimizeSeenAndTheRestore) {
    Start();
    E().honourWindowRequests(false);
    Press(16, {scan::LAlt});
    // The window manager minimizes late, then the player restores.
    Report(WindowEvent::Minimize);
    Frame(2);
    EXPECT_EQ(P->SoundSuspended, 1);
    Report(WindowEvent::Restore);
    Frame(2);
    EXPECT_EQ(P->SoundSuspended, 0);
    EXPECT_EQ(P->Settings.MusicOn, 1);
    EXPECT_EQ(P->Settings.SoundOn, 1);
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
}

TEST_F(Window, LevelStartingWhileMinimizedStartsPaused) {
    Start();
    StartPlaying();
    // The level's end: its caption comes up and the next level waits behind it.
    ClearLevel(*P);
    P->ChangeState(gsLevelIntro);
    Report(WindowEvent::Minimize);
    Frame(400);
    EXPECT_EQ(P->GameState(), gsPaused);
    EXPECT_EQ(G().GetLevel(), 2);

    Report(WindowEvent::Restore);
    Frame(3);
    EXPECT_EQ(P->GameState(), gsPaused) << "the player unpauses";
}

TEST_F(Window, StopSignalsEndTheProgramCleanlyEvenDuringPlay) {
    HoldStopSignals();
    for (int signal : {SIGTERM, SIGINT}) {
        Start();
        StartPlaying();
        ASSERT_EQ(raise(signal), 0);
        RunUntilClosed();
        EXPECT_TRUE(P->Form.Closed) << signal;
        EXPECT_EQ(P->Form.RestartKind, 0);
    }

    // During a restart: the program ends and starts no copy.
    Start();
    E().keyDown(scan::LAlt);
    E().keyDown(scan::Enter);
    Frame();
    ASSERT_EQ(raise(SIGTERM), 0);
    RunUntilClosed();
    EXPECT_EQ(P->Form.RestartKind, 0);
    EndProgram(*P, {});
    EXPECT_EQ(Spawned(), 0u);
    EXPECT_TRUE(ReadSettingsFile(File("data/settings.dat")));
}

} // namespace
