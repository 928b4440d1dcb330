// The player's keys through the real window: the program on SDL's X11 backend in real time,
// its keys pressed on the X server with the XTEST extension, as a keyboard presses them.
// Needs a display (scripts/test.sh runs it under Xvfb); skipped without one.
#include "app/form.h"
#include "app/program.h"
#include "app/run.h"
#include "shell/engine_init.h"
#include "world/hero/hero.h"

#include "common/recording_desktop.h"
#include "common/requirements.h"
#include "common/silent_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// libX11 and libXtst, looked up at run time: only this test needs them.
class FakeKeyboard {
  public:
    FakeKeyboard() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
        keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(
            dlsym(x11_, "XKeysymToKeycode"));
        fake_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeKeyEvent"));
        if (open_ && close_ && sync_ && keycode_ && fake_) display_ = open_(nullptr);
    }
    ~FakeKeyboard() {
        if (display_) close_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    bool Ready() const { return display_ != nullptr; }
    // The key goes down or up on the server; when this returns the server has handled it.
    void Key(unsigned long keysym, bool down) {
        fake_(display_, keycode_(display_, keysym), down ? 1 : 0, 0);
        sync_(display_, 0);
    }

  private:
    void *x11_ = nullptr, *xtst_ = nullptr, *display_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
};

// What each step of the game found as it began: what the step before left.
struct StepSeen {
    Clock::time_point at;
    uint32_t tick; // the step's own time on the game's clock
    bool playing;
    bool held[2]; // the two keys pressed, as the engine holds them
    bool crouched;
    long double y;
};

// One key pressed on the server: when it went down, how long it was held.
struct KeyPress {
    const char* name;
    unsigned long keysym;
    int scanCode;
    std::chrono::milliseconds hold;
    uint32_t partMs; // the game's clock from the frame that sees the key to the first rise
    Clock::time_point down{}, sent{};
};

class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        KORVANTA_NEED(std::getenv("DISPLAY") && (!driver || std::string(driver) == "x11"),
                      "an X display (scripts/test.sh runs this under Xvfb)");
        KORVANTA_NEED(keyboard.Ready(), "the display's XTEST extension");
        saveRoot = std::filesystem::temp_directory_path() /
                   ("korvanta_window_" + std::to_string(::getpid()));
        std::filesystem::remove_all(saveRoot);
        std::filesystem::create_directories(saveRoot / "data");
    }
    void TearDown() override {
        P.reset();
        std::filesystem::remove_all(saveRoot);
    }

    void MakeProgram() {
        ProgramConfig config;
        config.backend = engine::Backend::Sdl;
        config.assetRoot = KORVANTA_BUILD_DIR;
        config.saveRoot = saveRoot;
        config.desktop = &desktop;
        config.seed = 1;
        config.windowedOverride = 1;
        config.scoreService = service.Url();
        P = std::make_unique<Program>(config);
    }

    FakeKeyboard keyboard;
    std::filesystem::path saveRoot;
    RecordingDesktop desktop;
    SilentService service;
    std::unique_ptr<Program> P;
};

// The jump key and Up, each pressed while the hero stands on the street of the first
// level: the frame after the key went down sees it, and the hero's height changes when the
// game's clock has gone on by the crouch (the jump key) or the hold and the crouch (Up).
TEST_F(RealWindow, TheJumpKeyAndUpTakeOffAfterTheirTimesFromTheKeyGoingDown) {
    constexpr unsigned long kXkSpace = 0x20, kXkUp = 0xff52;
    KeyPress presses[] = {
        {"JUMP", kXkSpace, 57, std::chrono::milliseconds(60), 120},
        {"UP", kXkUp, 200, std::chrono::milliseconds(400), 180},
    };
    MakeProgram();
    ASSERT_TRUE(FormCreate(*P));
    StartGameAtLaunch(*P, 1);
    std::mutex m;
    std::vector<StepSeen> steps;
    std::atomic<int> playing{0};
    std::atomic<bool> done{false};
    P->engine.setStepObserver([&] {
        const bool play = P->GameState() == gsPlaying && P->Game.Hero;
        std::lock_guard lock(m);
        const THero* h = P->Game.Hero.get();
        steps.push_back({Clock::now(),
                         GetTickCount(),
                         play,
                         {iKeyDown(presses[0].scanCode) != 0, iKeyDown(presses[1].scanCode) != 0},
                         play && h->JumpCrouch != 0,
                         play ? h->Y : 0});
        if (play) ++playing;
        if (done) iExit();
    });
    std::thread presser([&] {
        while (playing < 60) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (KeyPress& k : presses) {
            k.down = Clock::now();
            keyboard.Key(k.keysym, true);
            k.sent = Clock::now();
            std::this_thread::sleep_for(k.hold);
            keyboard.Key(k.keysym, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1400)); // up and down again
        }
        done = true;
    });
    RunControl control;
    control.maxFrames = 2000; // a bound should the display stop answering
    RunForm(*P, control);
    done = true;
    presser.join();
    P->engine.setStepObserver(nullptr);

    std::lock_guard lock(m);
    ASSERT_FALSE(steps.empty());
    const long double ground = -8;
    for (size_t n = 0; n < std::size(presses); ++n) {
        const KeyPress& k = presses[n];
        SCOPED_TRACE(k.name);
        // Step i saw what step i + 1 finds.
        std::optional<size_t> first, seen, crouched, rose;
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i].at < k.sent) continue;
            if (!first) first = i;
            if (!seen && steps[i + 1].held[n]) seen = i;
            if (seen && !crouched && steps[i + 1].crouched) crouched = i;
            if (seen && steps[i + 1].y > ground) {
                rose = i;
                break;
            }
        }
        ASSERT_TRUE(first && seen && crouched && rose);
        ASSERT_TRUE(steps[*first].playing && steps[*first].y == ground) << "stood on the street";
        // The X server had handed the key on before the first of these steps read its input;
        // the step after it at the latest reads it (a step may begin as the key arrives).
        EXPECT_LE(*seen, *first + 1);
        EXPECT_EQ(steps[*rose].tick - steps[*seen].tick, k.partMs);
        std::printf("%s: key down to the frame that saw it %.1f ms, to the crouch %.1f ms, to the "
                    "hero's y changing %.1f ms (game clock %u ms from the frame that saw it)\n",
                    k.name, Ms(steps[*seen].at - k.down), Ms(steps[*crouched].at - k.down),
                    Ms(steps[*rose].at - k.down), steps[*rose].tick - steps[*seen].tick);
    }
}

} // namespace
