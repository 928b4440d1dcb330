// The last stage of the mix. SDL_mixer adds the sounds and the music into 16-bit samples and
// saturates each sum, so the mixer plays everything at a fraction of its level (the headroom)
// and this restores the level afterwards. Where that would pass the ceiling, the gain comes
// down smoothly instead of clipping: a short look-ahead lets it fall before the peak arrives
// (the attack) and it recovers gently after (the release).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Limiter {
  public:
    static constexpr float kCeiling = 0.891f; // of full scale: -1 dB
    static constexpr double kLookaheadSeconds = 0.0015, kReleaseSeconds = 0.2;

    // `makeup`: the gain that undoes the mixer's headroom.
    Limiter(int rate, int channels, float makeup);

    // In place, on interleaved frames; what comes out runs lookahead() frames behind.
    void process(int16_t* samples, size_t frames);
    size_t lookahead() const { return window_ - 1; }
    size_t channels() const { return channels_; }
    // The gain the last frame was played at, the makeup left out: 1 when not limiting.
    double gain() const { return gain_; }

  private:
    size_t channels_, window_;
    float makeup_, ceiling_;
    double release_;
    // Rings of window_ frames: the input scaled by the makeup, the gain each frame needs, and
    // the released gain whose average over the window is played.
    std::vector<float> delay_;
    std::vector<double> needed_, held_;
    size_t at_ = 0;
    double heldNow_ = 1, heldSum_, gain_ = 1;
};

} // namespace engine
