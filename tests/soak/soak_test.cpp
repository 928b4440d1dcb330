// The soak bot: the real program on the headless engine, played for a given time by the
// scripted player of the play-through tests mixed with random keys, pad presses and clicks
// in every state, with the restarts a player causes (Alt+Enter, the hide key, maximize,
// quitting and starting again) on the same save folder. Results go to a real score service
// on the loopback address when the build has the server. After every frame the state must be one
// the state table knows and must not have lasted longer than it can under the bot's input; the
// sanitizer build's leak check runs when the program ends.
//
// KORVANTA_SOAK_SECONDS (wall time, default a short run for the test suite),
// KORVANTA_SOAK_FRAMES (stops earlier at this many frames) and KORVANTA_SOAK_SEED (the
// bot's choices; the run is the same for the same seed and frames) set the run;
// scripts/soak.sh runs it for as long as asked.
#include "levels/scripted_player.h"

#include "app/form.h"
#include "app/window_commands.h"
#include "core/game_state.h"
#include "world/savegame.h"

#ifdef KORVANTA_SOAK_SERVER
#include "http_server.h"
#include "service.h"
#include "storage.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using engine::WindowEvent;
using SteadyClock = std::chrono::steady_clock;

uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the program holds on the heap now. Under AddressSanitizer the resident size also
// counts freed blocks held back to catch late uses and the allocator's caches, so a rising
// resident curve there says nothing by itself: this is what tells growth of the game apart.
long HeapInUseKiB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

// How many frames (15 ms each) a state may last under the bot's input before it counts as
// stuck. States the timers end get a short bound; play can run as long as a level with
// the bot's rare interruptions; every other state is a screen the bot's keys (a key every
// few frames, Esc and Enter among them) leave well inside the default.
struct StateBound {
    uint8_t state;
    int frames;
};
constexpr StateBound kBounds[] = {
    {gsPlaying, 60'000},
    {gsLevelIntro, 1'000},
    {gsLevelStart, 1'000},
    {gsHeroDead, 4'000},
    {gsGameOver, 4'000},
    // The bot waits a millisecond a frame while sending: the client's two requests may take
    // their whole time-outs (10 s each) before the dialog gives up.
    {gsSending, 32'000},
};
constexpr int kScreenBound = 8'000;

int BoundOf(uint8_t state) {
    for (const StateBound& b : kBounds)
        if (b.state == state) return b.frames;
    return kScreenBound;
}

// Keys the bot taps on screens and, rarely, in play: the menus' own keys most often, then
// any key at all.
constexpr int kScreenKeys[] = {scan::Esc,      scan::Enter, scan::Up,    scan::Down,
                               scan::Left,     scan::Right, scan::Enter, scan::Esc,
                               57 /* Space */, 21 /* Y */,  49 /* N */,  scan::Backspace,
                               scan::Pause,    30 /* A */,  50 /* M */};

#ifdef KORVANTA_SOAK_SERVER
// The score server's own service and HTTP front on a free loopback port, over a fresh
// SQLite file, for the whole run.
class LocalScoreService {
  public:
    LocalScoreService()
        : folder_(std::filesystem::temp_directory_path() /
                  ("korvanta-soak-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        storage_ = scoreserver::OpenStorage((folder_ / "scores.db").string(), 2);
        scoreserver::ServiceSettings settings;
        settings.submissions.perWindow = 1000;
        settings.checks.perWindow = 1000;
        settings.signingKey =
            std::make_shared<const scoreserver::SigningKey>(scoreserver::SigningKey::Generate());
        service_ = std::make_unique<scoreserver::ScoreService>(*storage_, settings);
        http_ = std::make_unique<scoreserver::HttpServer>(*service_, scoreserver::HttpLimits{},
                                                          [](const std::string&) {});
        port_ = http_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { http_->Run(); });
    }
    ~LocalScoreService() {
        http_->Stop();
        thread_.join();
        http_.reset();
        service_.reset();
        storage_.reset();
        std::filesystem::remove_all(folder_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    long long Results() { return storage_->ResultCount(); }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<scoreserver::Storage> storage_;
    std::unique_ptr<scoreserver::ScoreService> service_;
    std::unique_ptr<scoreserver::HttpServer> http_;
    int port_ = 0;
    std::thread thread_;
};
#endif

class Soak : public ScriptedPlayer {
  protected:
    Soak() : random_(static_cast<uint32_t>(EnvironmentNumber("KORVANTA_SOAK_SEED", 19))) {}

    // A new copy of the program over the same save folder, as the shell starts one: it
    // reads the restart record and the saved game the last copy left.
    void Launch() {
        MakeProgram(static_cast<uint32_t>(random_()));
        // Nothing leaves the test: no new process, no browser (the fixture's desktop starts
        // nothing), and results go to the service on the loopback address (or, without the
        // server, to a port that refuses).
#ifdef KORVANTA_SOAK_SERVER
        P->OnlineClient.config.service = service_.Url();
#else
        P->OnlineClient.config.service = "http://127.0.0.1:1";
#endif
        // Checked between every two frames the program runs, before the next one.
        E().setStepObserver([this] { Observe(); });
        ASSERT_TRUE(FormCreate(*P));
        ++launches_;
        stateFrames_ = 0;
        minimizedFrames_ = 0;
        // A pad is plugged in most of the time, sometimes only later in the run.
        if (!Chance(4)) E().padAdded(kPad);
        Frame();
    }

    bool Chance(int oneIn) {
        return std::uniform_int_distribution<int>(1, oneIn)(random_) == 1;
    }
    int Pick(int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random_);
    }

    void ReleaseAll() {
        for (int code = 1; code < 256; ++code) E().keyUp(code);
    }

    // A pad button pressed for a frame, or the stick or a trigger pushed and let go.
    void PadPoke() {
        using engine::PadAxis, engine::PadInput;
        if (E().padCount() == 0) E().padAdded(kPad);
        if (Chance(3)) {
            const auto axis = PadAxis(Pick(4));
            E().padAxis(kPad, axis, std::uniform_real_distribution<float>(-1, 1)(random_));
            Frame();
            E().padAxis(kPad, axis, 0);
        } else {
            const auto input = PadInput(Pick(int(PadInput::LeftTrigger)));
            E().padButton(kPad, input, true);
            Frame();
            E().padButton(kPad, input, false);
        }
    }

    void Tap(int code) {
        E().keyDown(code);
        Frame();
        E().keyUp(code);
    }

    // What a player does to the whole program now and then, in any state.
    void Disrupt() {
        ++disruptions_;
        switch (Pick(6)) {
        case 0: // Alt+Enter, held until the form closes or the copy ignores it
            E().keyDown(scan::LAlt);
            E().keyDown(scan::Enter);
            for (int i = 0; i < 4 && !P->Form.Closed; ++i) Frame();
            ReleaseAll();
            break;
        case 1: { // the hide key with its modifiers
            const int mods = HideKeyModifiers(*P);
            if (mods & modShift) E().keyDown(scan::LShift);
            if (mods & modAlt) E().keyDown(scan::LAlt);
            if (mods & modCtrl) E().keyDown(scan::LCtrl);
            Tap(P->Settings.BossKey);
            ReleaseAll();
            break;
        }
        case 2:
            HandleWindowEvent(*P, {WindowEvent::Maximize});
            break;
        case 3:
            HandleWindowEvent(*P, {WindowEvent::Minimize});
            break;
        case 4:
            HandleWindowEvent(*P, {WindowEvent::Close});
            break;
        default:
            HandleWindowEvent(*P, {Chance(2) ? WindowEvent::FocusLost : WindowEvent::FocusGained});
            break;
        }
    }

    // A random key or click on whatever screen is up.
    void Poke() {
        if (Chance(6)) {
            PadPoke();
        } else if (Chance(5)) {
            E().mouseMove(std::uniform_real_distribution<float>(0, 1)(random_),
                          std::uniform_real_distribution<float>(0, 1)(random_));
            if (Chance(2)) E().mouseClick(0);
            Frame();
        } else if (Chance(10)) {
            Tap(1 + Pick(255));
        } else {
            Tap(kScreenKeys[Pick(static_cast<int>(std::size(kScreenKeys)))]);
        }
    }

    // Reckless play: random movement and fire keys held for a few frames at a time.
    void Flail() {
        if (Chance(15)) {
            const int keys[] = {scan::Left, scan::Right, scan::Up, scan::Down, Z, scan::LCtrl};
            for (int key : keys) Set(key, Chance(3));
        }
        if (Chance(40)) {
            PadPoke();
            return;
        }
        Frame();
    }

    // One step of the bot: play in play, poke at screens, disrupt now and then, and bring
    // a minimized window back after a while.
    void BotStep() {
        if (E().windowState() == engine::WindowState::Minimized) {
            if (++minimizedFrames_ > 20 + Pick(200)) {
                HandleWindowEvent(*P, {WindowEvent::Restore});
                HandleWindowEvent(*P, {WindowEvent::FocusGained});
                minimizedFrames_ = 0;
            }
        }
        // A copy just brought back from hiding makes its world in its next frame.
        const bool playing = P->GameState() == gsPlaying && P->Game.Hero &&
                             !P->Form.AwaitingActivation && !E().exitRequested();
        if (Chance(playing ? 3000 : 1500)) {
            Disrupt();
        } else if (playing && !Chance(400)) {
            // Now and then it plays recklessly for a while, so lives are lost and games end.
            if (Chance(reckless_ ? 800 : 1500)) reckless_ = !reckless_;
            if (reckless_)
                Flail();
            else
                Step();
        } else if (!playing && Chance(4)) {
            Poke();
        } else if (playing) {
            ReleaseAll();
            Poke();
        } else {
            Frame();
        }
        // Sending takes real time on the network while frames cost none here.
        if (P->GameState() == gsSending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The checks after every frame, and the bookkeeping the report shows. The first
    // failure ends the run.
    void Observe() {
        if (failed_) return;
        ++frames_;
        const uint8_t state = P->GameState();
        if (!KnownState(state)) {
            failed_ = true;
            ADD_FAILURE() << "unknown state " << int(state) << " at frame " << frames_;
            return;
        }
        if (state != lastState_) {
            // Play that begins anew: a level from the menu, the next level or a life again,
            // not the return from the pause or the question to leave.
            if (state == gsPlaying && lastState_ != gsPaused && lastState_ != gsConfirmExitToMenu) {
                levels_.insert(G().GetLevel());
                ++levelStarts_;
                if (firstLevelKiB_ == 0) firstLevelKiB_ = ResidentKiB();
            }
            if (lastState_ == gsPlaying) ReleaseAll();
            lastState_ = state;
            stateFrames_ = 0;
        }
        ++visits_[StateName(state)];
        if (++stateFrames_ > BoundOf(state)) {
            failed_ = true;
            ADD_FAILURE() << "stuck in " << StateName(state) << " at frame " << frames_;
        }
    }

    static constexpr int kPad = 3;
#ifdef KORVANTA_SOAK_SERVER
    LocalScoreService service_;
#endif
    std::mt19937 random_;
    uint64_t frames_ = 0;
    bool failed_ = false, reckless_ = false;
    int stateFrames_ = 0, minimizedFrames_ = 0, closing_ = 0;
    uint8_t lastState_ = 0;
    int launches_ = 0, disruptions_ = 0, levelStarts_ = 0;
    std::set<int32_t> levels_;
    std::map<std::string, uint64_t> visits_;
    long firstLevelKiB_ = 0;
};

TEST_F(Soak, PlaysWithoutUnknownOrStuckStates) {
    const double seconds = static_cast<double>(EnvironmentNumber("KORVANTA_SOAK_SECONDS", 20));
    const uint64_t maxFrames = EnvironmentNumber("KORVANTA_SOAK_FRAMES", UINT64_MAX);
    const long startKiB = ResidentKiB();
    const auto start = SteadyClock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(SteadyClock::now() - start).count();
    };
    struct Sample {
        double at;
        long residentKiB, heapKiB;
    };
    std::vector<Sample> curve;

    Launch();
    while (elapsed() < seconds && frames_ < maxFrames) {
        // The program ends when its form closes, or, as its own loop ends, when the engine
        // stopped with no closing timer to wait for (quitting from the menu).
        const bool closingTimer =
            std::any_of(P->Form.Timers.begin() + 1, P->Form.Timers.begin() + 5,
                        [](const auto& t) { return t.Enabled; });
        if (P->Form.Closed || (E().exitRequested() && !closingTimer)) {
            Launch();
            if (HasFatalFailure()) return;
        }
        // The engine stops, then the form closes on its timer, which runs on the clock as
        // the program's own loop runs it: a copy that never closes is stuck too.
        if (E().exitRequested()) {
            clock.advance(15);
            BetweenFrames(*P, clock.nowMs());
            ++closing_;
        } else {
            BotStep();
            closing_ = 0;
        }
        if (failed_) return;
        ASSERT_LT(closing_, 200) << "the form did not close after the engine stopped";
        if (curve.empty() || elapsed() - curve.back().at >= seconds / 20)
            curve.push_back({elapsed(), ResidentKiB(), HeapInUseKiB()});
    }
    P.reset();

    std::printf("soak: %llu frames in %.0f s, %d program starts, %d disruptions\n",
                static_cast<unsigned long long>(frames_), elapsed(), launches_, disruptions_);
#ifdef KORVANTA_SOAK_SERVER
    std::printf("soak: results the local score service stored: %lld\n", service_.Results());
#endif
    std::printf("soak: %d level starts, levels seen:", levelStarts_);
    for (int32_t level : levels_) std::printf(" %d", level);
    std::printf("\nsoak: frames per state:");
    for (const auto& [name, count] : visits_)
        std::printf(" %s=%llu;", name.c_str(), static_cast<unsigned long long>(count));
    std::printf("\nsoak: resident KiB at start %ld, at the first level %ld, at the end %ld\n",
                startKiB, firstLevelKiB_, ResidentKiB());
    std::printf("soak: KiB over time (resident/heap in use):");
    for (const Sample& s : curve) std::printf(" %.0fs=%ld/%ld", s.at, s.residentKiB, s.heapKiB);
    std::printf("\n");
    // A run that never played or never left the main menu proves nothing.
    EXPECT_GT(levelStarts_, 0);
    EXPECT_GT(visits_.size(), 3u);
}

} // namespace
