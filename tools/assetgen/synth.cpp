/*
 * Renders voices into sample buffers and sets how loud the result is. Track::note computes a voice
 * sample by sample, shapes it with Envelope::at and mixes it in through add, so notes may overlap
 * freely. mono then folds both channels into one Buffer, which levelTo scales to a loudness
 * measured by loudnessDb, while normalize scales the track itself by its peak.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

double Envelope::at(double t, double length) const {
    if (t < 0) return 0;
    double held;
    if (t < attack)
        held = t / attack;
    else if (t < attack + decay)
        held = 1 - (1 - sustain) * (t - attack) / decay;
    else
        held = sustain;
    if (t <= length) return held;
    double r = (t - length) / std::max(release, 1e-4);
    // The release fades from the level reached when the note ends, not from sustain, so a note cut
    // short in its attack or decay does not jump. With attack 0.02 and length 0.005 it fades from
    // 0.25.
    double atEnd = length < attack           ? length / attack
                   : length < attack + decay ? 1 - (1 - sustain) * (length - attack) / decay
                                             : sustain;
    return r >= 1 ? 0 : atEnd * (1 - r);
}

double midiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

Track::Track(int rate, double seconds, bool loop)
    : rate_(rate), loop_(loop), left_(size_t(rate * seconds), 0.0f), right_(left_.size(), 0.0f) {}

void Track::add(size_t i, float l, float r) {
    if (i >= left_.size()) {
        // A looping track wraps the tail round to its start; otherwise whatever runs past the end
        // is dropped.
        if (!loop_) return;
        i %= left_.size();
    }
    left_[i] += l;
    right_[i] += r;
}

void Track::note(const Voice& v, double start, double length) {
    double total = length + v.env.release;
    size_t n = size_t(total * rate_), first = size_t(std::max(0.0, start) * rate_);
    Noise noise(v.seed);
    double phase = 0, lp = 0, hpLow = 0;
    // A cutoff of 0 turns a filter off: alpha 1 passes the sample unchanged, and beta 0 keeps
    // hpLow at 0.
    double alpha = v.lowpass > 0 ? 1 - std::exp(-2 * M_PI * v.lowpass / rate_) : 1;
    double beta = v.highpass > 0 ? 1 - std::exp(-2 * M_PI * v.highpass / rate_) : 0;
    double gl = std::sqrt(0.5 * (1 - v.pan)), gr = std::sqrt(0.5 * (1 + v.pan));
    for (size_t k = 0; k < n; ++k) {
        double t = double(k) / rate_;
        double f = v.freq;
        // The glide moves evenly in pitch and ends with the release, not with the held part: 1800
        // to 300 Hz passes about 735 Hz halfway.
        if (v.freqEnd > 0) f = v.freq * std::pow(v.freqEnd / v.freq, std::min(1.0, t / total));
        if (v.vibrato > 0) f *= std::pow(2.0, v.vibrato * std::sin(2 * M_PI * 5.5 * t) / 12);
        // Adding up the phase keeps the wave continuous while the frequency changes.
        phase += f / rate_;
        phase -= std::floor(phase);
        double s;
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(2 * M_PI * phase);
            break;
        case Wave::Square:
            s = phase < 0.5 ? 0.7 : -0.7;
            break;
        case Wave::Saw:
            s = 2 * phase - 1;
            break;
        case Wave::Triangle:
            s = 4 * std::fabs(phase - 0.5) - 1;
            break;
        default:
            s = noise.next();
            break;
        }
        lp += alpha * (s - lp);
        hpLow += beta * (lp - hpLow); // what the high-pass takes away
        double out = (lp - hpLow) * v.amp * v.env.at(t, length);
        add(first + k, float(out * gl), float(out * gr));
    }
}

double loudnessDb(const Buffer& b, int rate, double seconds) {
    const size_t window = std::max<size_t>(1, size_t(rate * seconds));
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        sum += double(b[i]) * b[i];
        if (i >= window) sum -= double(b[i - window]) * b[i - window];
        // Only full windows count; a buffer shorter than the window is measured whole.
        if (i + 1 >= std::min(window, b.size())) loudest = std::max(loudest, sum);
    }
    double rms = std::sqrt(std::max(loudest, 0.0) / double(std::min(window, b.size())));
    return 20 * std::log10(std::max(rms, 1e-9));
}

void levelTo(Buffer& b, int rate, double db, double maxPeak, double window) {
    double gain = std::pow(10.0, (db - loudnessDb(b, rate, window)) / 20);
    float peak = 1e-9f;
    for (float s : b) peak = std::max(peak, std::fabs(s));
    // The peak limit wins over the loudness target, so a sound with sharp peaks may end up quieter
    // than db.
    gain = std::min(gain, maxPeak / peak);
    for (auto& s : b) s = float(s * gain);
}

Buffer Track::mono() const {
    Buffer m(left_.size());
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (left_[i] + right_[i]);
    return m;
}

void Track::normalize(double peak) {
    float top = 1e-6f;
    for (size_t i = 0; i < left_.size(); ++i)
        top = std::max({top, std::fabs(left_[i]), std::fabs(right_[i])});
    float k = float(peak / top);
    for (auto& s : left_) s *= k;
    for (auto& s : right_) s *= k;
}

} // namespace assetgen
