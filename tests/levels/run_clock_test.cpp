// A recording's frames come at the times the engine's clock gives them: one fixed step
// apart, and late only after a stall the loop could not catch up with. A game played on a
// clock that gives the rules more time than its frames of movement (every frame 100 ms, or
// a stall in every few frames) is refused with the reason, however well its recording holds
// together otherwise; the real loop's stalls, during play, a pause or a dialog, are not.
#include "app/run.h"
#include "level_fixture.h"

#include "core/files.h"
#include "core/keys.h"
#include "menus/exit_menu.h"
#include "world/last_run.h"
#include "world/run_clock.h"
#include "world/run_file.h"
#include "world/run_replay.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

class RunClock : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        Start(9, true);
        // Right and fire held: the fire key's cooldown and the walk are what a warp moves apart.
        E().keyDown(scan::Right);
        E().keyDown(scan::LCtrl);
    }

    // The game left for the menus, and its recording as the game left it.
    RunFile Leave() {
        E().keyUp(scan::Right);
        E().keyUp(scan::LCtrl);
        Tap(scan::Esc);
        EXPECT_EQ(P->GameState(), gsConfirmExitToMenu);
        P->ExitMenuObj.Answer(dcYes);
        const auto bytes = ReadFileBytes(saveRoot / kLastRunFile, kRunMostFileBytes);
        EXPECT_TRUE(bytes) << "the game left no recording";
        auto read = bytes ? DecodeRunFile(*bytes) : RunFileRead{};
        EXPECT_TRUE(read.run) << read.error;
        return read.run ? *read.run : RunFile{};
    }

    void Tap(int key) {
        E().keyDown(key);
        Frame();
        E().keyUp(key);
        Frame();
    }

    static std::string Verdict(const RunFile& run) {
        World world(ReplayWorldConfig(run));
        RunReplay replay(world, run);
        return replay.Run().Text();
    }
};

// Frames stepped one by one, each `gap(i)` ms after the one before: what a program that
// drives the rules on a clock of its own records.
TEST_F(RunClock, FramesTheEngineCannotTimeAreRefused) {
    const struct {
        const char* clock;
        std::function<uint32_t(int)> gap;
        const char* verdict; // how it begins
    } cases[] = {
        {"the fixed step", [](int) { return 15u; }, "verified"},
        {"100 ms in every frame", [](int) { return 100u; },
         "invalid: a frame late again 0 frames after a late one"},
        {"a stall of 340 ms in every fourth frame", [](int i) { return i % 4 == 3 ? 355u : 15u; },
         "invalid: frames of play late by "},
        {"frames 5 ms apart", [](int) { return 5u; },
         "invalid: a frame of play 5 ms after the one before, sooner than the 15 ms step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        SetUp();
        for (int i = 0; i < 1500; ++i) {
            clock.advance(c.gap(i));
            E().frame();
            BetweenFrames(*P, P->FrameTick);
        }
        const RunFile run = Leave();
        EXPECT_GE(run.frames, 1500u) << "the game went on to the end";
        const std::string verdict = Verdict(run);
        EXPECT_TRUE(verdict.starts_with(c.verdict)) << verdict;
    }
}

// What the programs say of one: the verifier and --watch both refuse it, with the reason.
TEST_F(RunClock, TheVerifierAndTheWatcherRefuseAWarpedRecording) {
    for (int i = 0; i < 600; ++i) {
        clock.advance(100);
        E().frame();
        BetweenFrames(*P, P->FrameTick);
    }
    const auto file = saveRoot / "warped.krun";
    ASSERT_TRUE(WriteFileAtomic(file, EncodeRunFile(Leave())));
    const auto said = [](const std::string& command) {
        std::string out;
        if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    };
    const auto quoted = [](const std::filesystem::path& path) { return "'" + path.string() + "'"; };
    const std::filesystem::path build = KORVANTA_BUILD_DIR;
    const std::string verified = said(quoted(build / "korvanta-verify") + " " + quoted(file));
    EXPECT_NE(verified.find("\"verdict\":\"invalid: a frame late again"), std::string::npos)
        << verified;
    const std::string watched = said(quoted(build / "korvanta") + " --headless --save-dir " +
                                     quoted(saveRoot) + " --watch " + quoted(file));
    EXPECT_NE(watched.find("the replay ended: invalid: a frame late again"), std::string::npos)
        << watched;
}

TEST_F(RunClock, AClockSetBackIsRefused) {
    Frame(600);
    clock.set(clock.nowMs() - 1000);
    Frame(100);
    EXPECT_TRUE(Verdict(Leave()).starts_with("invalid: a frame before the one it follows"));
}

// The program's own loop on a display at 60 Hz, with stalls as a busy machine has them: in
// play (a long one, and short ones now and then), in a pause and over a dialog.
TEST_F(RunClock, TheLoopsOwnStallsStillVerify) {
    double now = clock.preciseMs();
    const auto display = [&](int refreshes, double stallMs = 0) {
        now += stallMs;
        for (int k = 0; k < refreshes; ++k) {
            now += 1000.0 / 60;
            clock.setPrecise(now);
            E().pump();
            BetweenFrames(*P, P->FrameTick);
        }
    };
    const auto tap = [&](int key) {
        E().keyDown(key);
        display(2);
        E().keyUp(key);
        display(2);
    };
    display(400);
    display(300, 3000);
    for (int i = 0; i < 5; ++i) display(200, 120 + 40 * i);
    tap(scan::Pause);
    display(50, 20000);
    tap(scan::Pause);
    tap(scan::Esc);
    ASSERT_EQ(P->GameState(), gsConfirmExitToMenu);
    display(50, 8000);
    P->ExitMenuObj.Answer(dcNo);
    display(300);
    ASSERT_EQ(P->GameState(), gsPlaying);
    const RunFile run = Leave();

    // The stalls are in the recording: frames of play came late.
    RunClockCheck check(run.startTick);
    RunCursor cursor(run);
    while (const auto e = cursor.Next()) {
        if (e->kind == RunEvent::Move) {
            EXPECT_FALSE(check.Frame(e->tick, true));
        } else if (e->kind == RunEvent::Hold) {
            EXPECT_FALSE(check.Hold(e->tick - uint32_t(e->value - 1) * kRunFrameMs, e->value));
        } else if (e->kind == RunEvent::Build) {
            EXPECT_FALSE(check.Build(e->tick));
        }
    }
    EXPECT_GT(check.LateMs(), 2000u);
    EXPECT_EQ(Verdict(run), "verified");
}

} // namespace
