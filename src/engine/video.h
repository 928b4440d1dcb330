// The window side of a backend: the SDL one shows the scene in a window and feeds SDL
// input; the headless one has no window and takes its input from the engine's callers.
#pragma once

#include "engine/impl.h"

#include <memory>

namespace engine {

class Video {
  public:
    virtual ~Video() = default;
    virtual bool open(Engine::Impl& engine) = 0;
    virtual void poll(Engine::Impl& engine) = 0; // input and window events
    // Draws the scene now; `atOnce` (iRender: a loading picture between two pieces of work)
    // shows it without waiting for the display's next refresh.
    virtual void present(Engine::Impl& engine, bool atOnce) = 0;
    // How often the display shows a new picture, and whether present() waits for it.
    virtual double displayPeriodMs() const { return 1000.0 / 60.0; }
    virtual bool presentWaitsForDisplay() const { return false; }
    virtual void warpMouse(float, float) {}
    virtual void showCursor(bool) {}
    virtual void minimize() {}
    virtual void restore() {}
    virtual int uploads() const { return 0; }        // textures the window holds
    virtual PixelsView pixels() const { return {}; } // the window's picture as last drawn
};

std::unique_ptr<Video> makeHeadlessVideo();
std::unique_ptr<Video> makeSdlVideo();

} // namespace engine
