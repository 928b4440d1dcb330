/*
 * Drives a game program through its outer life: mode switches, window events, quitting, and the
 * copy that takes over after a restart. State passes from one copy to the next through files in
 * the save folder, chiefly data/boss.dat, so a second Start() in a test plays the new copy reading
 * what the last one left, or what the test put there. A full restart runs in order: a key or
 * event, RunUntilClosed until the form closes, then EndProgram, which launches the copy. The
 * desktop records launches and opened pages for the tests to check.
 */
#include "app/launcher.h"
#include "app/restart.h"
#include "app/run.h"
#include "app/window_commands.h"
#include "menus/web_links.h"
#include "savegame/save_fixture.h"
#include "shell/restart.h"

namespace {

using engine::WindowEvent;

class ShellTest : public SaveFixture {
  public:
    // Runs the form as the program does until it closes (or the frame budget is spent).
    void RunUntilClosed(uint64_t frames = 200) {
        RunControl control;
        // The limit is an absolute frame number, so the frames already run are added: after 30
        // frames, a budget of 200 stops at 230.
        control.maxFrames = P->Frames + frames;
        control.steppedClock = &clock;
        RunForm(*P, control);
    }

    // Neither key is released here, so both stay down through the frames that follow.
    void PressAltEnter() {
        E().keyDown(56);
        E().keyDown(28);
    }

    // What the program started and opened through the desktop.
    const std::vector<RecordingDesktop::Launch>& spawned = desktop.launches;
    // Like spawned, a reference to the desktop's own list, so each check sees the entries made up
    // to that moment.
    const std::vector<std::string>& opened = desktop.opened;
};

TEST_F(ShellTest, AltEnterFlipsTheModeWritesTheRecordAndRestartsOnce) {
    Start();
    ASSERT_EQ(P->GameState(), gsMainMenu);
    ASSERT_EQ(Read("data/settings.dat")[0], 1);
    PressAltEnter(); // held over many frames
    RunUntilClosed();
    EXPECT_TRUE(P->Form.Closed);
    EXPECT_EQ(P->Form.RestartKind, 2);
    EXPECT_EQ(Read("data/settings.dat")[0], 0);
    // As the tests here show, the bytes are: window shown (0 starts minimized), game state,
    // InMenus, written by a copy that itself came from a restart, open the home page, open the
    // scores page.
    EXPECT_EQ(Read("data/boss.dat"), (Bytes{1, gsMainMenu, 1, 0, 0, 0}));
    // No game in progress: nothing saved.
    EXPECT_FALSE(std::filesystem::exists(File("data/game.dat")));

    // The replay option goes together with its value, --start goes too, and --windowed gives way
    // to the mode just stored, while --frames keeps its 50.
    const std::vector<std::string> args = {"--headless", "--replay", "keys.txt",  "--frames",
                                           "50",         "--start",  "--windowed"};
    EndProgram(*P, args);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].program, std::filesystem::read_symlink("/proc/self/exe"));
    EXPECT_EQ(spawned[0].args,
              (std::vector<std::string>{"--headless", "--frames", "50", "--fullscreen"}));
}

TEST_F(ShellTest, AltEnterWhilePausedSavesTheGameAndComesBackPaused) {
    Start();
    StartPlaying();
    G().SetScore(2500);
    P->ChangeState(gsPaused);
    PressAltEnter();
    RunUntilClosed();
    EXPECT_EQ(P->Form.RestartKind, 2);
    EXPECT_EQ(Read("data/boss.dat"), (Bytes{1, gsPaused, 0, 0, 0, 0}));
    // The exact sizes pin the layout of the saved files: a field added or resized shows up here.
    EXPECT_EQ(Read("data/game.dat").size(), 40u);
    EXPECT_EQ(Read("data/hero.dat").size(), 3952u);

    Start(); // the new copy, in full screen now
    EXPECT_EQ(P->Settings.Windowed, 0);
    EXPECT_EQ(P->GameState(), gsPaused);
    EXPECT_EQ(G().GetScore(), 2500);
    // Until the game is saved again or ends, for a crash in between.
    EXPECT_EQ(Read("data/boss.dat"), (Bytes{1, gsPaused, 0, 1, 0, 0}));
}

TEST_F(ShellTest, RestartRecordIsDeletedAndItsBytesTravelOn) {
    Put("data/boss.dat", {1, gsOptions, 1, 0, 1, 0});
    Start();
    EXPECT_FALSE(std::filesystem::exists(File("data/boss.dat")));
    EXPECT_EQ(P->GameState(), gsOptions);
    EXPECT_EQ(P->InMenus, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{kHomePageUrl}));
    PressAltEnter();
    RunUntilClosed();
    // Restarted travels on; the home page was opened once and is not asked for again.
    EXPECT_EQ(Read("data/boss.dat"), (Bytes{1, gsOptions, 1, 1, 0, 0}));
}

TEST_F(ShellTest, ScoresPageIsOpenedWhenTheRestartAsksForIt) {
    Put("data/boss.dat", {1, gsHighScores, 1, 0, 0, 1});
    Start();
    EXPECT_EQ(opened, (std::vector<std::string>{P->ScoreService +
                                                "/cgi/version.pl?prg=Korvanta&show&type=0"}));
}

// The copy a full-screen Web restarted opens the page and stays; when its opener fails,
// it says so.
TEST_F(ShellTest, AScoresPageThatCannotBeOpenedAfterTheRestartIsToldOf) {
    Put("data/boss.dat", {1, gsHighScores, 1, 0, 0, 1});
    // Set before Start(), because the page is opened during the start.
    desktop.opener = 4; // xdg-open: the action failed
    testing::internal::CaptureStderr();
    Start();
    Frame(2);
    testing::internal::GetCapturedStderr();
    // The failed attempt is still recorded, once: a failure leads to the notice and not to another
    // try.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(P->GameState(), gsHighScores);
    EXPECT_EQ(E().windowState(), engine::WindowState::Normal);
    EXPECT_EQ(P->Notice.text, "The web page could not be opened");
    EXPECT_TRUE(P->Notice.warning);
}

TEST_F(ShellTest, CloseAsksInTheMenusAndNotTwice) {
    Start();
    P->MainMenuObj.ChooseOptions();
    ASSERT_EQ(P->GameState(), gsOptions);
    HandleWindowEvent(*P, {WindowEvent::Close});
    EXPECT_EQ(P->GameState(), gsConfirmExitGame);
    EXPECT_EQ(P->ExitMenuObj.Selected, dcNo);
    HandleWindowEvent(*P, {WindowEvent::Close}); // the question is already asked
    EXPECT_EQ(P->GameState(), gsConfirmExitGame);
    // Asking must not close anything by itself, so the form stays open while the question waits.
    Frame(5);
    EXPECT_FALSE(P->Form.Closed);
}

TEST_F(ShellTest, MinimizeDuringPlayPausesButNotWhenTheGameHidesItself) {
    Start();
    StartPlaying();
    HandleWindowEvent(*P, {WindowEvent::Minimize});
    EXPECT_EQ(P->GameState(), gsPaused);
    HandleWindowEvent(*P, {WindowEvent::Restore});
    Frame(3);
    EXPECT_EQ(P->GameState(), gsPaused);

    P->ChangeState(gsPlaying);
    // This flag is what tells the game's own minimize from the player's; with it at 0 the same
    // event paused the game above.
    P->SoundSuspended = 1; // the hide key minimized the window
    HandleWindowEvent(*P, {WindowEvent::Minimize});
    EXPECT_EQ(P->GameState(), gsPlaying);
}

TEST_F(ShellTest, MaximizeRestartsInFullScreenOnlyFromAWindow) {
    Start();
    HandleWindowEvent(*P, {WindowEvent::Maximize});
    EXPECT_TRUE(E().exitRequested());
    // The event asks the engine to stop and arms a timer; the settings and the record are already
    // in place before the form closes.
    EXPECT_TRUE(P->Form.Timers[2].Enabled);
    EXPECT_EQ(P->Settings.Windowed, 0);
    EXPECT_EQ(Read("data/boss.dat"), (Bytes{1, gsMainMenu, 1, 0, 0, 0}));
    // A second report while the engine stops changes nothing more.
    HandleWindowEvent(*P, {WindowEvent::Maximize});
    // A second flip would have turned the 0 back into 1.
    EXPECT_EQ(P->Settings.Windowed, 0);

    // Without the old record the next start is a plain one, and a record found at the end could
    // only come from the second Maximize.
    std::filesystem::remove(File("data/boss.dat"));
    Start(); // full screen now
    ASSERT_EQ(P->Settings.Windowed, 0);
    HandleWindowEvent(*P, {WindowEvent::Maximize});
    EXPECT_FALSE(E().exitRequested());
    EXPECT_FALSE(std::filesystem::exists(File("data/boss.dat")));
}

TEST_F(ShellTest, MinimizedRestartWaitsUntilTheWindowComesBack) {
    Start();
    StartPlaying();
    G().SetScore(800);
    // The record below asks for the paused state, and the game to go with it, score 800 included,
    // comes from this save.
    ASSERT_TRUE(SaveGameInProgress(*P));
    Put("data/boss.dat", {0, gsPaused, 0, 0, 0, 0});
    Start();
    Frame(10);
    EXPECT_EQ(E().windowState(), engine::WindowState::Minimized);
    EXPECT_EQ(P->Assets.MainFont, 0) << "nothing is made while minimized";
    // Ten frames were asked for, yet the count stays at 0: waiting does not count as running.
    EXPECT_EQ(P->Frames, 0u);
    HandleWindowEvent(*P, {WindowEvent::Restore});
    Frame(2);
    EXPECT_EQ(E().windowState(), engine::WindowState::Normal);
    EXPECT_NE(P->Assets.MainFont, 0);
    EXPECT_EQ(P->GameState(), gsPaused);
    EXPECT_EQ(G().GetScore(), 800);
    EXPECT_TRUE(E().sound(P->Assets.MenuMusic).playing);
}

TEST_F(ShellTest, QuittingStartsNoCopyAndPlayUrlIsOpenedAtEveryExit) {
    Start();
    P->Interrupt(3);
    RunUntilClosed();
    EXPECT_TRUE(P->Form.Closed);
    EXPECT_EQ(P->Form.RestartKind, 0);
    EndProgram(*P, {});
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(opened.empty()) << "no play.url, nothing opened";

    // The file's presence is the one thing that differs between the two EndProgram calls.
    Put("play.url", {'x'});
    EndProgram(*P, {});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::filesystem::absolute(File("play.url"))).string());
}

TEST(RelaunchArguments, DropsWhatBelongsToThisRunOnly) {
    struct Case {
        std::vector<std::string> in;
        bool windowed;
        std::vector<std::string> out;
    };
    // An option may carry its value after "=" or as the next argument: "--replay=a.txt" drops one
    // entry, "--record" drops two. The mode flag comes last, from the bool and not from the old
    // arguments.
    const Case cases[] = {
        {{}, true, {"--windowed"}},
        {{"--fullscreen"}, true, {"--windowed"}},
        {{"--replay=a.txt", "--record", "b.txt", "--seed", "5"},
         false,
         {"--seed", "5", "--fullscreen"}},
        {{"--data", "/d", "--dump-state", "s.json", "--frames=9"},
         true,
         {"--data", "/d", "--dump-state", "s.json", "--frames=9", "--windowed"}},
    };
    for (const auto& c : cases) EXPECT_EQ(RelaunchArguments(c.in, c.windowed), c.out);
}

} // namespace
