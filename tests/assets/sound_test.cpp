// The generated sounds as a player hears them: each kind of effect at its loudness, nothing
// clipped, loops that join without a click, and music that takes at least 90 s to repeat and
// changes its dynamics on the way. The music is decoded by SDL_mixer, as the game plays it.

#include "files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWavRate = 22050;

std::vector<float> wavFloats(const fs::path& file) {
    std::vector<float> out;
    for (int16_t s : wavSamples(file)) out.push_back(float(s) / 32768.0f);
    return out;
}

// The RMS of the loudest `seconds` of the signal, in dB of full scale.
double loudestDb(const std::vector<float>& s, int rate, double seconds = 0.05) {
    const size_t window = std::min(s.size(), size_t(rate * seconds));
    if (window == 0) return -200;
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        if (i >= window) sum -= double(s[i - window]) * s[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, sum);
    }
    return 10 * std::log10(std::max(loudest / double(window), 1e-20));
}

struct Category {
    const char* name;
    double lowDb, highDb;
    std::vector<const char*> files;
};

// Guns lead; bodies and cries sit just under them; pick-ups clearly under the guns; what
// loops under the play stays in the background. All of it leaves room for the music under it
// and for several effects at once.
const std::vector<Category>& categories() {
    static const std::vector<Category> c = {
        {"weapons", -20, -16, {"shot_gun.WAV", "shot_laser.WAV"}},
        {"bodies",
         -22,
         -17,
         {"hit.WAV", "hero_die.WAV", "terr1_die.wav", "terr2_die.wav", "terr3_die.wav",
          "terr4_die.wav", "terr5_die.wav", "terr6_die.wav", "terr7_die.wav"}},
        {"pick-ups",
         -26,
         -21,
         {"A_take.wav", "B_take.wav", "C_take.wav", "D_take.wav", "E_take.wav", "Armor_take.wav",
          "Energy_take.wav", "Score_take.wav", "bonus_hit.wav"}},
        {"background", -31, -23, {"step.WAV", "fire.WAV", "railway.WAV", "mainmenuchg.WAV"}},
    };
    return c;
}

TEST(Sounds, EachKindSitsInItsLoudnessRangeWithoutClipping) {
    for (const Category& c : categories()) {
        for (const char* f : c.files) {
            SCOPED_TRACE(std::string(c.name) + ": " + f);
            auto raw = wavSamples(fs::path("sound") / f);
            ASSERT_GT(raw.size(), 1000u);
            double db = loudestDb(wavFloats(fs::path("sound") / f), kWavRate);
            EXPECT_GE(db, c.lowDb);
            EXPECT_LE(db, c.highDb);
            int peak = 0;
            for (int16_t s : raw) peak = std::max(peak, std::abs(int(s)));
            EXPECT_LE(peak, 16384); // headroom: no effect peaks above half of full scale
        }
    }
}

TEST(Sounds, PickUpsAreQuieterThanTheGun) {
    const double gun = loudestDb(wavFloats("sound/shot_gun.WAV"), kWavRate);
    for (const char* f : {"A_take.wav", "Energy_take.wav", "Armor_take.wav", "Score_take.wav"})
        EXPECT_LT(loudestDb(wavFloats(fs::path("sound") / f), kWavRate), gun - 2) << f;
}

// The step from the last sample back to the first is no bigger than the signal's own
// largest step between neighbours.
template <typename Samples> void expectSeamless(const Samples& s, const std::string& what) {
    ASSERT_GT(s.size(), 1000u) << what;
    double maxStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        maxStep = std::max(maxStep, std::fabs(double(s[i]) - double(s[i - 1])));
    EXPECT_LE(std::fabs(double(s.front()) - double(s.back())), maxStep) << what;
}

TEST(Sounds, LoopedEffectsJoinWithoutAJump) {
    for (const char* f : {"step.WAV", "shot_gun.WAV", "shot_laser.WAV", "fire.WAV", "railway.WAV"})
        expectSeamless(wavSamples(fs::path("sound") / f), f);
}

// Both music tracks decoded through SDL_mixer: left and right channels as floats.
class Music : public testing::Test {
  protected:
    static constexpr int kRate = 32000;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(rate, kRate);
        ASSERT_EQ(channels, 2);
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Mono mix of the decoded track.
    std::vector<float> decode(const char* file) {
        std::vector<float> out;
        Mix_Chunk* c = Mix_LoadWAV(file);
        EXPECT_NE(c, nullptr) << Mix_GetError();
        if (!c) return out;
        const auto* s = reinterpret_cast<const int16_t*>(c->abuf);
        for (size_t i = 0; i + 1 < c->alen / 2; i += 2)
            out.push_back((float(s[i]) + float(s[i + 1])) / 65536.0f);
        Mix_FreeChunk(c);
        return out;
    }
};

// Three features per quarter second: loudness, the low end and the brightness.
std::vector<std::array<double, 3>> features(const std::vector<float>& s, int rate) {
    const size_t frame = size_t(rate / 4);
    std::vector<std::array<double, 3>> out;
    double low = 0;
    for (size_t f = 0; f + frame <= s.size(); f += frame) {
        double all = 0, bass = 0, edge = 0;
        for (size_t i = f; i < f + frame; ++i) {
            low += 0.02 * (s[i] - low);
            all += double(s[i]) * s[i];
            bass += low * low;
            double d = i > 0 ? s[i] - s[i - 1] : 0;
            edge += d * d;
        }
        out.push_back({std::sqrt(all / frame), std::sqrt(bass / frame), std::sqrt(edge / frame)});
    }
    return out;
}

// How closely the track lines up with itself shifted by any lag from 1 s to 90 s (0: it
// repeats exactly), and the lag where it comes closest.
struct Repeat {
    double distance = 1e9, lagSeconds = 0;
};

Repeat nearestRepeat(const std::vector<float>& s, int rate) {
    auto feat = features(s, rate);
    const size_t n = feat.size();
    double scale = 0;
    for (auto& v : feat) scale += v[0] + v[1] + v[2];
    scale /= double(n);
    Repeat best;
    for (size_t lag = 4; lag < 360; ++lag) {
        double d = 0;
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) d += std::fabs(feat[i][k] - feat[(i + lag) % n][k]);
        d /= double(n) * scale;
        if (d < best.distance) best = {d, double(lag) / 4};
    }
    return best;
}

TEST_F(Music, TracksTakeAtLeastNinetySecondsToRepeat) {
    for (const char* f : {"sound/Menu.ogg", "sound/Game.ogg"}) {
        SCOPED_TRACE(f);
        auto s = decode(f);
        ASSERT_GE(double(s.size()) / kRate, 90.0);
        Repeat r = nearestRepeat(s, kRate);
        EXPECT_GT(r.distance, 0.12) << "repeats after " << r.lagSeconds << " s";
        // The measure catches a phrase played over and over: the track's first 10 s tiled.
        std::vector<float> tiled(s.size() / size_t(kRate * 10) * size_t(kRate * 10));
        for (size_t i = 0; i < tiled.size(); ++i) tiled[i] = s[i % size_t(kRate * 10)];
        Repeat t = nearestRepeat(tiled, kRate);
        EXPECT_LT(t.distance, 0.03);
        EXPECT_NEAR(t.lagSeconds, 10, 0.01);
    }
}

TEST_F(Music, TracksChangeDynamicsJoinSeamlesslyAndAreLevelled) {
    const double gun = loudestDb(wavFloats("sound/shot_gun.WAV"), kWavRate);
    std::vector<double> wholes;
    for (const char* f : {"sound/Menu.ogg", "sound/Game.ogg"}) {
        SCOPED_TRACE(f);
        auto s = decode(f);
        ASSERT_GT(s.size(), size_t(kRate * 30));
        // Loudness of each 10 s stretch: quiet and full sections differ, but the opening,
        // where the player comes in, is not far under the rest.
        const double whole = loudestDb(s, kRate, double(s.size()) / kRate);
        double quiet = 1e9, full = -1e9, opening = 0;
        for (size_t at = 0; at + kRate * 10 <= s.size(); at += kRate * 10) {
            std::vector<float> part(s.begin() + long(at), s.begin() + long(at + kRate * 10));
            double db = loudestDb(part, kRate, 10);
            if (at == 0) opening = db;
            quiet = std::min(quiet, db);
            full = std::max(full, db);
        }
        EXPECT_GE(full - quiet, 3.0);
        EXPECT_GT(opening, whole - 5.0);
        // Under the effects: the gun stands out over the music as a whole. (A fight of many
        // effects at once must still come out near the menu's loudness, which leaves no room
        // for the gun over the loudest second too.)
        EXPECT_LT(whole, gun - 1.0);
        EXPECT_GT(whole, -24.0);
        wholes.push_back(whole);
        float peak = 0;
        for (float x : s) peak = std::max(peak, std::fabs(x));
        EXPECT_LT(peak, 0.98f);
        expectSeamless(s, f);
    }
    // Going from the menu into a game keeps the music's loudness.
    ASSERT_EQ(wholes.size(), 2u);
    EXPECT_NEAR(wholes[0], wholes[1], 1.5);
}

} // namespace
