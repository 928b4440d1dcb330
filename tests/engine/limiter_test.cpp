// The limiter at the end of the mix: it gives back the mixer's headroom, holds any pile-up
// under its ceiling without clipping, moves its gain smoothly both ways, and gives the same
// samples however the device cuts the stream into buffers.
#include "engine/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Limiter;

namespace {

constexpr int kRate = 44100, kChannels = 2;
constexpr float kMakeup = 4;
const int kCeiling = int(std::ceil(Limiter::kCeiling * 32767));

// Stereo frames from a function of the frame's index giving the left channel; the right is
// half of it, so a limiter that treats the channels apart shows as a changed balance.
std::vector<int16_t> stereo(size_t frames, const std::function<double(size_t)>& left) {
    std::vector<int16_t> s;
    for (size_t f = 0; f < frames; ++f) {
        const double v = std::clamp(left(f), -32767.0, 32767.0);
        s.push_back(int16_t(std::lround(v)));
        s.push_back(int16_t(std::lround(v / 2)));
    }
    return s;
}

double sine(size_t f, double amplitude, double hz = 1000) {
    return amplitude * std::sin(2 * M_PI * hz * double(f) / kRate);
}

TEST(Limiter, GivesBackTheHeadroomUnchangedWhileTheMixIsUnderTheCeiling) {
    Limiter limiter(kRate, kChannels, kMakeup);
    const size_t d = limiter.lookahead();
    ASSERT_GT(d, 0u);
    auto in = stereo(kRate / 4, [](size_t f) { return sine(f, 0.85 * 32767 / kMakeup); });
    auto out = in;
    limiter.process(out.data(), out.size() / kChannels);
    for (size_t i = 0; i < d * kChannels; ++i) ASSERT_EQ(out[i], 0) << i;
    for (size_t i = d * kChannels; i < out.size(); ++i)
        ASSERT_NEAR(out[i], in[i - d * kChannels] * kMakeup, 0.5) << i;
    EXPECT_EQ(limiter.gain(), 1.0);
}

TEST(Limiter, HoldsEveryKindOfOverloadUnderItsCeiling) {
    struct Case {
        const char* name;
        std::function<double(size_t)> left;
    };
    const Case cases[] = {
        {"a loud tone starting at once", [](size_t f) { return f < 2000 ? 0.0 : sine(f, 32767); }},
        {"one full-scale sample in silence", [](size_t f) { return f == 3000 ? 32767.0 : 0.0; }},
        {"a full-scale square", [](size_t f) { return (f / 50) % 2 ? 32767.0 : -32767.0; }},
        {"a low thump over a tone",
         [](size_t f) { return sine(f, 4000, 440) + (f > 5000 ? sine(f, 20000, 45) : 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Limiter limiter(kRate, kChannels, kMakeup);
        auto s = stereo(kRate / 2, c.left);
        limiter.process(s.data(), s.size() / kChannels);
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LE(peak, kCeiling);
        EXPECT_GT(peak, kCeiling * 9 / 10); // limited to the ceiling, not far under it
    }
}

// A burst ten dB over the ceiling, then quiet: the gain falls before the burst arrives, in
// small steps, recovers over the release and not at once, and is the same on both channels.
TEST(Limiter, MovesItsGainSmoothlyDownAndBackOnBothChannelsAlike) {
    Limiter limiter(kRate, kChannels, kMakeup);
    const size_t burstFrom = 5000, burstTo = 5000 + kRate / 4;
    const double loud = 3 * 32767 / kMakeup, quiet = 0.2 * 32767 / kMakeup;
    auto s = stereo(
        kRate * 2, [&](size_t f) { return sine(f, f >= burstFrom && f < burstTo ? loud : quiet); });
    const auto in = s;
    std::vector<double> gains;
    for (size_t f = 0; f < s.size() / kChannels; ++f) {
        limiter.process(s.data() + f * kChannels, 1);
        gains.push_back(limiter.gain());
    }
    const size_t d = limiter.lookahead();
    double biggestStep = 0;
    for (size_t f = 1; f < gains.size(); ++f)
        biggestStep = std::max(biggestStep, std::fabs(gains[f] - gains[f - 1]));
    EXPECT_LE(biggestStep, 1.0 / double(d + 1) + 1e-9);
    EXPECT_EQ(gains[burstFrom - 1], 1.0); // nothing loud seen yet
    EXPECT_LT(gains[burstFrom], 1.0);     // the burst seen, still quiet frames leaving
    EXPECT_LT(gains[burstFrom + 2 * d], 0.31);
    EXPECT_LT(gains[burstTo + d + kRate / 20], 0.9); // 50 ms on, still recovering
    EXPECT_GT(gains[burstTo + d + kRate], 0.99);     // a second on, recovered
    for (size_t f = d; f < gains.size(); ++f) {
        const size_t i = f * kChannels, from = (f - d) * kChannels;
        // The right channel is half the left, before and after.
        ASSERT_NEAR(s[i + 1], in[from + 1] * kMakeup * gains[f], 0.5 + 1e-3 * std::abs(s[i + 1]))
            << f;
        ASSERT_NEAR(s[i], in[from] * kMakeup * gains[f], 0.5 + 1e-3 * std::abs(s[i])) << f;
    }
}

TEST(Limiter, GivesTheSameSamplesHoweverTheStreamIsCut) {
    auto whole = stereo(kRate, [](size_t f) { return sine(f, 9000, 300) + sine(f, 6000, 1700); });
    auto cut = whole;
    Limiter one(kRate, kChannels, kMakeup), many(kRate, kChannels, kMakeup);
    one.process(whole.data(), whole.size() / kChannels);
    const size_t sizes[] = {1, 7, 64, 1024, 333, 2};
    size_t at = 0;
    for (size_t k = 0; at < cut.size() / kChannels; ++k) {
        const size_t n = std::min(sizes[k % std::size(sizes)], cut.size() / kChannels - at);
        many.process(cut.data() + at * kChannels, n);
        at += n;
    }
    EXPECT_EQ(cut, whole);
}

} // namespace
