// The sound device (SDL backend only). When it cannot open, or SDL_mixer is missing, sounds
// keep their playing state from the engine's clock alone.
#pragma once

#include "engine/scene.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Limiter;
struct MixerCalls;

class Mixer {
  public:
    // Null, with one line on stderr, on failure; `error` says why `calls` is null.
    static std::unique_ptr<Mixer> open(const MixerCalls* calls, const std::string& error);
    ~Mixer();

    std::shared_ptr<Mix_Chunk> chunk(const std::string& path);
    std::shared_ptr<Mix_Music> stream(const std::string& path);
    void start(Sound& s, int loop);
    void stop(Sound& s);
    bool playing(const Sound& s) const;
    void setVolumes(float effects, float music); // 0..1
    // Going, it stops and frees every sound but leaves the device for the process's end.
    void leaveDeviceOpen() { leaveDeviceOpen_ = true; }

  private:
    explicit Mixer(const MixerCalls& mix);
    void limitTheMix();

    const MixerCalls& mix_; // the library stays loaded for the life of the process
    // Sounds and music play at `headroom_` of their loudness; the limiter gives the rest back.
    std::unique_ptr<Limiter> limiter_;
    float headroom_ = 1;
    std::unordered_map<std::string, std::shared_ptr<Mix_Chunk>> chunks_;
    Mix_Music* currentMusic_ = nullptr;
    bool leaveDeviceOpen_ = false;
};

} // namespace engine
