#include "engine/video.h"

namespace engine {
namespace {

// No window: input comes from the engine's callers, and a picture is drawn only when a
// screenshot asks for one. Minimize and restore go to a stand-in window manager that does
// at once what it is asked and reports it as a real one does, unless told to ignore it.
class HeadlessVideo : public Video {
  public:
    bool open(Engine::Impl& e) override {
        engine_ = &e;
        e.windowState = e.config.startMinimized ? WindowState::Minimized : WindowState::Normal;
        return true;
    }
    void poll(Engine::Impl&) override {}
    void present(Engine::Impl&, bool) override {}
    void minimize() override { report(WindowEvent::Minimize, WindowState::Minimized); }
    void restore() override { report(WindowEvent::Restore, WindowState::Normal); }

  private:
    void report(WindowEvent::Kind kind, WindowState to) {
        if (!engine_->windowRequestsHonoured || engine_->windowState == to) return;
        engine_->reportWindow(kind);
    }

    Engine::Impl* engine_ = nullptr;
};

} // namespace

std::unique_ptr<Video> makeHeadlessVideo() {
    return std::make_unique<HeadlessVideo>();
}

} // namespace engine
