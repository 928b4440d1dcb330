// How loud a rendered mix is: its peak, its RMS and an approximate integrated loudness
// (K-weighted and gated in 400 ms blocks, as broadcast meters measure it), and how many
// samples sit at full scale. Interleaved 16-bit frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Loudness {
    double peakDb = -200, rmsDb = -200, lufs = -200;
    long clipped = 0; // samples at full scale, both channels together
    std::string text() const {
        char line[160];
        std::snprintf(line, sizeof line, "peak %.2f dBFS, RMS %.1f dBFS, %.1f LUFS, %ld clipped",
                      peakDb, rmsDb, lufs, clipped);
        return line;
    }
};

namespace loudness_detail {

struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting, derived for any rate: a shelf of +4 dB above about
// 1.7 kHz (the head's effect) and a high-pass at 38 Hz.
inline Biquad shelf(double rate) {
    const double a = std::pow(10.0, 3.999843853973347 / 40),
                 w = 2 * M_PI * 1681.974450955533 / rate;
    const double alpha = std::sin(w) / (2 * 0.7071752369554196), c = std::cos(w);
    const double s = 2 * std::sqrt(a) * alpha, a0 = (a + 1) - (a - 1) * c + s;
    return {a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
            a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
            ((a + 1) - (a - 1) * c - s) / a0};
}

inline Biquad highPass(double rate) {
    const double w = 2 * M_PI * 38.13547087602444 / rate;
    const double alpha = std::sin(w) / (2 * 0.5003270373238773), c = std::cos(w), a0 = 1 + alpha;
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

} // namespace loudness_detail

inline Loudness measure(const std::vector<int16_t>& samples, int rate, int channels) {
    using namespace loudness_detail;
    Loudness m;
    const size_t frames = samples.size() / size_t(channels);
    if (frames == 0) return m;
    int peak = 0;
    double sum = 0;
    for (int16_t s : samples) {
        peak = std::max(peak, std::abs(int(s)));
        sum += double(s) * s;
        if (s >= 32767 || s <= -32767) ++m.clipped;
    }
    m.peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
    m.rmsDb = 10 * std::log10(std::max(sum / double(samples.size()), 1e-3) / (32768.0 * 32768.0));

    // Mean square of the weighted signal, summed over the channels, per 100 ms step.
    const size_t step = size_t(rate / 10);
    std::vector<double> steps(frames / step, 0.0);
    for (int c = 0; c < channels; ++c) {
        Biquad a = shelf(rate), b = highPass(rate);
        for (size_t f = 0; f < steps.size() * step; ++f) {
            double y = b.run(a.run(samples[f * size_t(channels) + size_t(c)] / 32768.0));
            steps[f / step] += y * y / double(step);
        }
    }
    // Blocks of four steps (400 ms, overlapping by 300 ms); quiet blocks are left out.
    std::vector<double> blocks;
    for (size_t i = 0; i + 4 <= steps.size(); ++i)
        blocks.push_back((steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / 4);
    auto db = [](double power) { return -0.691 + 10 * std::log10(std::max(power, 1e-20)); };
    auto gatedMean = [&](double gate) {
        double total = 0;
        size_t n = 0;
        for (double p : blocks)
            if (db(p) > gate) total += p, ++n;
        return n ? total / double(n) : 0.0;
    };
    const double ungated = gatedMean(-70);
    if (ungated > 0) m.lufs = db(gatedMean(db(ungated) - 10));
    return m;
}
