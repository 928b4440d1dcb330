#include "engine/video.h"

namespace engine {
namespace {

// No window: input comes from the engine's callers, and a picture is drawn only when a
// screenshot asks for one.
class HeadlessVideo : public Video {
  public:
    bool open(Engine::Impl&) override { return true; }
    void poll(Engine::Impl&) override {}
    void present(Engine::Impl&) override {}
};

} // namespace

std::unique_ptr<Video> makeHeadlessVideo() {
    return std::make_unique<HeadlessVideo>();
}

} // namespace engine
