// Watching a recording shows what the game showed: a game played with two restarts of the
// program in the middle of its levels (Alt+Enter, and the window closed and the game started
// again), and its recording watched, give the same pictures at
// the same frames, before and after each restart (the restarted copy read its game back
// and drew all of it; so must the watch). At its end the watch shows its card, and Enter
// watches the recording again to the same end.
#include "app/form.h"
#include "app/program.h"
#include "app/watch.h"
#include "app/window_commands.h"
#include "common/key_press.h"
#include "common/program_fixture.h"
#include "core/files.h"
#include "core/keys.h"
#include "shell/engine_init.h"
#include "world/last_run.h"
#include "view/shown_replay.h"
#include "view/stage.h"
#include "world/pictures.h"
#include "world/world.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// A picture of the game at a frame of its recording.
struct Shot {
    uint64_t frame;
    Picture picture;
    const char* when;
};

// A recording watched as --watch watches it, headless, on a world of its own.
struct Watched {
    explicit Watched(const RunFile& run)
        : world(ShownReplayConfig(run, KORVANTA_BUILD_DIR, clock)), screen(world, run) {
        world.engine.setCallbacks({[this] { screen.Start(); }, [this] { screen.Step(); }, [] {}});
    }
    void Frame() {
        clock.advance(kRunFrameMs);
        world.engine.frame();
    }
    void Press(int key) {
        world.engine.keyDown(key);
        Frame();
        world.engine.keyUp(key);
        Frame();
    }
    // Frames until the end card, at most `most`.
    bool ToTheEnd(int most = 20000) {
        for (int i = 0; i < most && !(screen.Started() && screen.EndCard().Shown()); ++i) Frame();
        return screen.EndCard().Shown();
    }
    bool Printed(const std::string& text) const {
        for (const auto& p : world.engine.prints())
            if (p.text == text) return true;
        return false;
    }

    engine::ManualClock clock;
    Stage world;
    WatchScreen screen;
};

class WatchTest : public ProgramFixture {
  protected:
    WatchTest() : ProgramFixture("korvanta_watch") {}

    void Frame() {
        clock.advance(15);
        E().frame();
        BetweenFrames(*P, P->FrameTick);
    }

    void Tap(int key, std::initializer_list<int> held = {}) {
        PressKey(
            E(), [this] { Frame(); }, key, held);
    }

    // A new game at the program's start, as --start begins it.
    void StartGame(uint32_t seed) {
        MakeProgram(seed);
        ASSERT_TRUE(FormCreate(*P));
        StartGameAtLaunch(*P);
        Frame();
        for (int i = 0; i < 300 && P->GameState() != gsPlaying; ++i) Frame();
    }

    // The game is left for the menus: "Exit To Menu?", YES; its recording is kept.
    RunFile LeaveGame() {
        for (int i = 0; i < 1000 && P->GameState() != gsPlaying; ++i) Frame();
        Tap(scan::Esc);
        EXPECT_EQ(P->GameState(), gsConfirmExitToMenu);
        Tap(scan::Left);
        Tap(scan::Enter);
        const RunFile run = LastRun();
        P.reset();
        return run;
    }

    enum class Resume { AltEnter, Closed };

    // Alt+Enter: the program saves its game and restarts in the other display mode; or the
    // window is closed and the game started again later. The new copy takes over the save
    // folder and reads the game back.
    void Restart(Resume how, uint32_t seed) {
        if (how == Resume::AltEnter) {
            Tap(scan::Enter, {scan::LAlt});
            ASSERT_TRUE(P->Form.Timers[2].Enabled) << "the restart is under way";
        } else {
            E().reportWindowEvent(engine::WindowEvent::Close);
            HandleWindowEvents(*P);
            ASSERT_TRUE(P->Form.Timers[3].Enabled) << "the program is closing";
        }
        MakeProgram(seed);
        ASSERT_TRUE(FormCreate(*P));
        Frame();
        if (P->GameState() == gsPaused) Tap(scan::Pause);
        ASSERT_EQ(P->GameState(), gsPlaying);
    }

    // Frames of play with keys held at random; pictures at the frames asked for, counted
    // from here.
    void Play(int frames, std::initializer_list<int> shotsAt, const char* when) {
        constexpr int keys[] = {scan::Left, scan::Right, scan::Up, scan::Down, scan::LCtrl};
        for (int i = 1, waited = 0; i <= frames;) {
            // A level done or a life lost: its caption and the next start first.
            if (P->GameState() != gsPlaying) {
                ASSERT_NE(P->GameState(), gsHeroDead) << when;
                ASSERT_LT(++waited, 1000) << when;
                Frame();
                continue;
            }
            if (i % 25 == 1)
                for (int key : keys) {
                    const bool down = key == scan::Right ? random() % 4 != 0 : random() % 3 == 0;
                    down ? E().keyDown(key) : E().keyUp(key);
                }
            Frame();
            // A frame that moved the world from play to play.
            if (P->GameState() != gsPlaying) continue;
            if (std::find(shotsAt.begin(), shotsAt.end(), i++) == shotsAt.end()) continue;
            const uint64_t frame = P->Run.Run().frames;
            shots.push_back({frame, Shoot(E(), "game-" + std::to_string(frame) + ".png"), when});
        }
        for (int key : keys) E().keyUp(key);
    }

    RunFile LastRun() {
        const auto bytes = ReadFileBytes(saveRoot / kLastRunFile, kRunMostFileBytes);
        EXPECT_TRUE(bytes) << "the game left no recording";
        auto read = bytes ? DecodeRunFile(*bytes) : RunFileRead{};
        EXPECT_TRUE(read.run) << read.error;
        return read.run ? *read.run : RunFile{};
    }

    std::vector<Shot> shots;
    std::mt19937 random{35};
};

TEST_F(WatchTest, TheWatchShowsWhatTheGameShowedBeforeAndAfterEachRestart) {
    StartGame(7);
    Play(300, {150, 300}, "before the restarts");
    Restart(Resume::AltEnter, 8);
    Play(300, {1, 40, 300}, "after the restart");
    Restart(Resume::Closed, 9);
    Play(300, {1, 40, 300}, "after the window was closed and the game started again");
    const RunFile run = LeaveGame();
    int reloads = 0;
    RunCursor cursor(run);
    while (const auto e = cursor.Next()) reloads += e->kind == RunEvent::Reload;
    ASSERT_EQ(reloads, 2);

    // The recording watched, headless, on a world of its own as --watch makes it.
    Watched watched(run);
    Stage& world = watched.world;
    WatchScreen& watch = watched.screen;
    size_t next = 0;
    for (int i = 0; i < 20000 && !(watch.Started() && watch.EndCard().Shown()); ++i) {
        watched.Frame();
        if (next == shots.size() || watch.Replay().Frames() != shots[next].frame) continue;
        const Shot& shot = shots[next++];
        SCOPED_TRACE(std::string(shot.when) + ", frame " + std::to_string(shot.frame));
        const Picture seen = Shoot(world.engine, "watch-" + std::to_string(shot.frame) + ".png");
        // Everything but the legend at the foot of the view, which is the watch's own.
        float legendTop = -12;
        for (const auto& p : world.engine.prints())
            if (p.text.starts_with("REPLAY")) legendTop = std::max(legendTop, p.top);
        ASSERT_GT(legendTop, -12) << "the legend is printed";
        const int compared = int((12 - legendTop) * 25) - 4;
        ASSERT_GT(compared, 550);
        ASSERT_EQ(seen.width, 800);
        ASSERT_EQ(shot.picture.width, 800);
        EXPECT_EQ(ShareChanged(shot.picture, seen, {0, 0, 800, compared}), 0)
            << "the pictures differ (KORVANTA_PICTURE_DIR keeps them)";
    }
    EXPECT_EQ(next, shots.size()) << "every frame pictured in the game was reached";
    ASSERT_TRUE(watch.EndCard().Shown());
    EXPECT_EQ(watch.Replay().Verdict().Text(), "verified");
}

// The end of the recording: a card in the dialogs' style tells what the replay found and
// the score; Enter watches the recording again from its start to the same end, Esc leaves.
TEST_F(WatchTest, TheEndCardTellsTheVerdictAndOffersToWatchAgain) {
    StartGame(3);
    Play(200, {}, "the game");
    const RunFile run = LeaveGame();

    Watched watched(run);
    ASSERT_TRUE(watched.ToTheEnd());
    const WatchEndCard& card = watched.screen.EndCard();
    for (Handle h : {card.Sprites.frame, card.Sprites.yes, card.Sprites.no})
        EXPECT_TRUE(watched.world.engine.sprite(h).visible);
    EXPECT_TRUE(watched.Printed("Replay over"));
    EXPECT_TRUE(watched.Printed("Verified"));
    EXPECT_TRUE(watched.Printed("Score " + std::to_string(run.claimedScore)));
    EXPECT_TRUE(watched.Printed("Watch Again?"));
    // The legend reads on any picture: lettered over a dark rim, at a readable size.
    std::vector<engine::PrintView> legend;
    for (const auto& p : watched.world.engine.prints())
        if (p.text == "REPLAY     ENTER watch again   ESC leave") legend.push_back(p);
    ASSERT_EQ(legend.size(), 9u);
    EXPECT_GE(legend.back().scale.y, 0.5f);
    EXPECT_GT(legend.back().r + legend.back().g, 1.5f);
    for (size_t i = 0; i + 1 < legend.size(); ++i)
        EXPECT_LT(legend[i].r + legend[i].g + legend[i].b, 0.5f) << "the rim";
    for (int i = 0; i < 25; ++i) watched.Frame();
    Shoot(watched.world.engine, "watch-end-card.png");
    EXPECT_EQ(card.Selected(), WatchEndCard::Again);

    watched.Press(scan::Enter);
    EXPECT_FALSE(card.Shown());
    EXPECT_LT(watched.screen.Replay().Frames(), 10u) << "from the recording's start";
    ASSERT_TRUE(watched.ToTheEnd());
    EXPECT_EQ(watched.screen.Replay().Verdict().Text(), "verified") << "the same game again";
    EXPECT_EQ(watched.world.Game.GetScore(), run.claimedScore);
    EXPECT_FALSE(watched.screen.Leaving());
    watched.Press(scan::Esc);
    EXPECT_TRUE(watched.screen.Leaving());
    EXPECT_TRUE(watched.world.engine.exitRequested());
}

} // namespace
