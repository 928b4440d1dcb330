// The host loop: input, the game's callbacks, drawing, and the fixed step against the
// engine's clock.
#include "engine/mixer.h"
#include "engine/video.h"

#include <SDL.h>

#include <exception>
#include <iostream>

namespace engine {
namespace {

constexpr int kMaxCatchUpSteps = 4;
constexpr int kEscKey = 1;

// Runs a game callback; a failure ends the loop with the host's message.
bool runCallback(const std::function<void()>& f, const char* what, bool& exitFlag) {
    if (!f) return true;
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Problem with running game dll " << what << " procedure: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "Problem with running game dll " << what << " procedure\n";
    }
    exitFlag = true;
    return false;
}

} // namespace

bool Engine::open() {
    Impl& e = *impl_;
    if (e.opened) return true;
    e.video = e.config.backend == Backend::Sdl ? makeSdlVideo() : makeHeadlessVideo();
    if (!e.video->open(e)) {
        e.video.reset();
        return false;
    }
    if (e.config.backend == Backend::Sdl) e.mixer = Mixer::open();
    e.opened = true;
    e.initDone = false;
    e.exitCalled = false;
    return true;
}

void Engine::frame() {
    if (!impl_->opened && !open()) {
        impl_->exitFlag = true;
        return;
    }
    impl_->step_(true);
}

void Engine::Impl::step_(bool draw) {
    video->poll(*this);
    input.latch();
    if (escEnabled && input.clicked[kEscKey]) exitFlag = true;
    bool ok = true;
    if (!initDone) {
        initDone = true;
        ok = runCallback(callbacks.init, "init", exitFlag);
    }
    if (ok) runCallback(callbacks.run, "run", exitFlag);
    ++frames;
    if (draw) render();
}

void Engine::Impl::render() {
    if (video) video->present(*this);
    if (renderObserver) renderObserver();
}

void Engine::close() {
    Impl& e = *impl_;
    if (!e.opened) return;
    if (e.initDone && !e.exitCalled) {
        e.exitCalled = true;
        bool ignored = false;
        runCallback(e.callbacks.exit, "exit", ignored);
    }
    e.releaseAudio();
    e.video.reset();
    e.opened = false;
}

void Engine::runLoop(const std::function<void()>& between) {
    Impl& e = *impl_;
    if (!e.opened && !open()) return;
    bool manual = dynamic_cast<ManualClock*>(e.clock) != nullptr;
    double next = e.nowMs();
    while (!e.exitFlag) {
        if (between) between();
        if (e.exitFlag) break;
        double stepMs = double(e.step) * 1000.0;
        double now = e.nowMs();
        int due = 0;
        while (now >= next && due < kMaxCatchUpSteps) {
            ++due;
            next += stepMs;
        }
        if (now >= next) next = now + stepMs; // too far behind: drop the lost steps
        if (due == 0) {
            // Real time: wait for the next step; a manual clock only moves in `between`.
            if (!manual) SDL_Delay(e.windowState == WindowState::Minimized ? 10 : 1);
            continue;
        }
        for (int i = 0; i < due && !e.exitFlag; ++i) e.step_(i == due - 1);
    }
}

} // namespace engine
