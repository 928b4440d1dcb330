// A small synthesiser: oscillators, noise, envelopes and one-pole filters writing into float
// buffers. Loops are made seamless by mixing everything that runs past the end back into
// the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

using Buffer = std::vector<float>;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

class Noise {
  public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
    float next() { // -1..1
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return float(s_ & 0xffffff) / float(0x800000) - 1.0f;
    }

  private:
    uint32_t s_;
};

struct Envelope {
    double attack = 0.005, decay = 0.1, sustain = 0.0, release = 0.05;
    double at(double t, double length) const; // gain at time t of a note held `length`
};

struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440, freqEnd = 0; // freqEnd > 0: exponential glide over the note
    double amp = 0.5;
    Envelope env;
    double lowpass = 0;  // Hz, 0 = none
    double highpass = 0; // Hz, 0 = none
    double vibrato = 0;  // semitones
    double pan = 0;      // -1 left .. 1 right (music only)
    uint32_t seed = 1;
};

class Track {
  public:
    Track(int rate, double seconds, bool loop);
    int rate() const { return rate_; }
    size_t size() const { return left_.size(); }
    // Adds a note starting at `start` seconds held for `length` seconds (plus release).
    void note(const Voice& v, double start, double length);
    const Buffer& left() const { return left_; }
    const Buffer& right() const { return right_; }
    Buffer mono() const;
    void normalize(double peak);

  private:
    void add(size_t i, float l, float r);
    int rate_;
    bool loop_;
    Buffer left_, right_;
};

double midiToHz(int note);

// Loudness: the RMS of the loudest `window` seconds, in dB of full scale. Effects are
// measured over 50 ms, music over its whole loop.
double loudnessDb(const Buffer& b, int rate, double window = 0.05);
// Scales b so its loudness is `db`, then lowers it again if its peak would pass `maxPeak`.
void levelTo(Buffer& b, int rate, double db, double maxPeak = 0.95, double window = 0.05);

} // namespace assetgen
