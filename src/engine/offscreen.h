// An 800 x 600 software picture of the scene of the engine bound to this thread. It keeps
// its renderer between draws, so textures are converted once: for picture tests,
// screenshots and benchmarks.
#pragma once

#include <filesystem>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class OffscreenView {
  public:
    OffscreenView();
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    bool draw(); // clears, draws the scene and presents; false without a bound engine
    bool save(const std::filesystem::path& pngFile) const;
    SDL_Renderer* renderer() const;
    SDL_Surface* surface() const;

    struct Parts;

  private:
    std::unique_ptr<Parts> parts_;
};

} // namespace engine
