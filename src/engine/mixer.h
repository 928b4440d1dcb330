// The sound device (SDL backend only). When it cannot open, sounds keep their playing
// state from the engine's clock alone.
#pragma once

#include "engine/scene.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Mixer {
  public:
    static std::unique_ptr<Mixer> open(); // null, with one line on stderr, on failure
    ~Mixer();

    std::shared_ptr<Mix_Chunk> chunk(const std::string& path);
    std::shared_ptr<Mix_Music> stream(const std::string& path);
    void start(Sound& s, int loop);
    void stop(Sound& s);
    bool playing(const Sound& s) const;
    void setVolumes(float effects, float music); // 0..1

  private:
    Mixer() = default;
    std::unordered_map<std::string, std::shared_ptr<Mix_Chunk>> chunks_;
    Mix_Music* currentMusic_ = nullptr;
};

} // namespace engine
