// The host loop: input, the game's callbacks, drawing, and the fixed step against the
// engine's clock.
#include "engine/media_libraries.h"
#include "engine/mixer.h"
#include "engine/video.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

namespace engine {
namespace {

constexpr int kEscKey = 1;
// What moves further than this in one step was put there, not moved there (a tile
// wrapping round, a placement, a new level): it is drawn at its new place at once.
// Nothing in the game walks or flies half as fast.
constexpr float kSpriteJumpUnits = 2.0f;
constexpr float kCameraJumpUnits = 1.0f;

bool Jumped(float dx, float dy, float dz, float limit) {
    return std::fabs(dx) > limit || std::fabs(dy) > limit || std::fabs(dz) > limit;
}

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
    if (e.config.backend == Backend::Sdl)
        e.mixer = Mixer::open(e.media->mixer(), e.media->mixerError());
    if (e.mixer) e.mixer->setVolumes(e.effectsVolume, e.musicVolume);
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
    if (stepObserver) stepObserver();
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

void Engine::Impl::render(bool atOnce) {
    if (video) video->present(*this, atOnce);
    if (!atOnce && initDone) ahead.reset();
    if (renderObserver) renderObserver();
}

void Engine::close(SoundDevice device) {
    Impl& e = *impl_;
    if (!e.opened) return;
    if (e.initDone && !e.exitCalled) {
        e.exitCalled = true;
        bool ignored = false;
        runCallback(e.callbacks.exit, "exit", ignored);
    }
    if (e.mixer && device == SoundDevice::LeaveToProcessEnd) e.mixer->leaveDeviceOpen();
    e.releaseAudio();
    e.video.reset();
    e.opened = false;
}

void Engine::Impl::keepPreviousPlaces() {
    for (auto& [h, s] : sprites) {
        s.previous = s.location;
        s.previousVisible = s.visible;
    }
    previousCamera = camera;
}

TVector2 Engine::Impl::drawnLocation(const Sprite& s) const {
    if (blend >= 1 || !s.previousVisible) return s.location;
    const float dx = s.location.x - s.previous.x, dy = s.location.y - s.previous.y;
    if (Jumped(dx, dy, 0, kSpriteJumpUnits)) return s.location;
    const float t = float(blend);
    return {s.previous.x + dx * t, s.previous.y + dy * t};
}

TVector3 Engine::Impl::drawnCameraLocation() const {
    const TVector3 a = previousCamera.location, b = camera.location;
    if (blend >= 1 || Jumped(b.x - a.x, b.y - a.y, b.z - a.z, kCameraJumpUnits)) return b;
    const float t = float(blend);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

void Engine::Impl::pump() {
    pumpAndDraw(true);
}

// The steps due by now, each at its own fixed time, then (when asked, or after a step
// without smooth motion) one drawing between the last two.
void Engine::Impl::pumpAndDraw(bool draw) {
    // To the microsecond: 0.015f is a little under 15 ms, and the steps' times must not drift.
    const double stepMs = std::round(double(step) * 1e6) / 1e3;
    const double now = clock->preciseMs();
    if (!pacing) {
        pacing = true;
        nextStepMs = now;
        keepPreviousPlaces(); // nothing slides in from where it was before the loop
    }
    int due = 0;
    for (; now >= nextStepMs && due < kMostCatchUpSteps && !exitFlag; ++due) {
        if (config.smoothMotion) keepPreviousPlaces();
        stepTime = uint32_t(nextStepMs);
        step_(false);
        stepTime.reset();
        nextStepMs += stepMs;
    }
    if (now >= nextStepMs) nextStepMs = now + stepMs; // too far behind: drop the lost steps
    if (!config.smoothMotion) {
        if (due > 0) render();
        return;
    }
    if (!draw) return;
    blend = std::clamp((now - (nextStepMs - stepMs)) / stepMs, 0.0, 1.0);
    render();
    blend = 1; // between drawings, readers see the newest places
}

void Engine::pump() {
    Impl& e = *impl_;
    if (!e.opened && !open()) return;
    e.pump();
}

void Engine::runLoop(const std::function<void()>& between) {
    Impl& e = *impl_;
    if (!e.opened && !open()) return;
    bool manual = dynamic_cast<ManualClock*>(e.clock) != nullptr;
    e.pacing = false;
    double lastDraw = -1e12;
    while (!e.exitFlag) {
        if (between) between();
        if (e.exitFlag) break;
        const double now = e.clock->preciseMs();
        const bool minimized = e.windowState == WindowState::Minimized;
        const bool stepDue = !e.pacing || now >= e.nextStepMs;
        // A drawing at each refresh of the display. A present that waits for vsync keeps
        // the beat by itself, given some slack; the cap still holds where the wait is not
        // real (a virtual display). Without vsync the loop keeps the display's period.
        bool drawDue = false;
        if (e.config.smoothMotion && !minimized) {
            const double period = e.video->displayPeriodMs();
            if (e.video->presentWaitsForDisplay()) {
                drawDue = now - lastDraw >= 0.75 * period;
                if (drawDue) lastDraw = now;
            } else {
                drawDue = now - lastDraw >= period;
                if (drawDue) lastDraw = now - lastDraw < 2 * period ? lastDraw + period : now;
            }
        }
        if (!stepDue && !drawDue) {
            // Real time: wait; a manual clock only moves in `between`.
            if (!manual) SDL_Delay(minimized ? 10 : 1);
            continue;
        }
        e.pumpAndDraw(drawDue);
    }
}

} // namespace engine
