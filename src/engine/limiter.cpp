#include "engine/limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int rate, int channels, float makeup)
    : channels_(size_t(std::max(channels, 1))),
      window_(size_t(std::lround(std::max(rate, 1) * kLookaheadSeconds)) + 1), makeup_(makeup),
      ceiling_(kCeiling * 32767.0f),
      release_(1 - std::exp(-1.0 / (std::max(rate, 1) * kReleaseSeconds))),
      delay_(window_ * channels_, 0.0f), needed_(window_, 1.0), held_(window_, 1.0),
      heldSum_(double(window_)) {}

// Each frame is played at the average of the held gain over the window behind it, and the
// held gain is never above what any frame in its window needs. So the frame leaving the delay,
// which was in the window of every value averaged, is never played above the ceiling; and the
// gain moves by at most 1/window a frame, so it bends the waveform without breaking it.
void Limiter::process(int16_t* samples, size_t frames) {
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * channels_;
        float* slot = delay_.data() + at_ * channels_;
        float peak = 0;
        for (size_t c = 0; c < channels_; ++c) {
            slot[c] = float(frame[c]) * makeup_;
            peak = std::max(peak, std::fabs(slot[c]));
        }
        needed_[at_] = peak > ceiling_ ? ceiling_ / peak : 1.0;
        const double need = *std::min_element(needed_.begin(), needed_.end());
        heldNow_ = std::min(need, heldNow_ + (1 - heldNow_) * release_);
        heldSum_ += heldNow_ - held_[at_];
        held_[at_] = heldNow_;
        gain_ = std::min(1.0, heldSum_ / double(window_));

        at_ = (at_ + 1) % window_;
        const float* out = delay_.data() + at_ * channels_; // the oldest frame
        for (size_t c = 0; c < channels_; ++c)
            frame[c] = int16_t(std::clamp(std::lrint(out[c] * gain_), -32767L, 32767L));
    }
}

} // namespace engine
