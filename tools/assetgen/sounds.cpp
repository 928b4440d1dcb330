// Sound effects, 16-bit mono WAV at 22050 Hz. The sounds the game loops (footsteps, gun,
// laser, fire, railway) are built as loops: their events are spaced evenly over the loop and
// any tail is mixed back into the start, so the seam does not click.

#include "registry.h"
#include "synth.h"

#include <functional>
#include <string>

namespace assetgen {
namespace {

constexpr int kRate = 22050;

Voice voice(Wave w, double f, double amp, double a, double d, double s, double r, double lp = 0,
            double fEnd = 0, uint32_t seed = 1) {
    Voice v;
    v.wave = w;
    v.freq = f;
    v.freqEnd = fEnd;
    v.amp = amp;
    v.env = {a, d, s, r};
    v.lowpass = lp;
    v.seed = seed;
    return v;
}

Bytes finish(Track& t, double peak = 0.85) {
    t.normalize(peak);
    return encodeWav(t.mono(), kRate);
}

Bytes sound(double seconds, bool loop, const std::function<void(Track&)>& fill,
            double peak = 0.85) {
    Track t(kRate, seconds, loop);
    fill(t);
    return finish(t, peak);
}

// Pick-up jingle: a rising arpeggio from `base`.
void jingle(Track& t, int base, Wave w, std::initializer_list<int> steps) {
    double at = 0;
    for (int s : steps) {
        t.note(voice(w, midiToHz(base + s), 0.5, 0.004, 0.08, 0.3, 0.08, 5000), at, 0.07);
        at += 0.055;
    }
}

void gunshot(Track& t, double at, uint32_t seed) {
    t.note(voice(Wave::Noise, 1, 0.9, 0.001, 0.06, 0, 0.02, 3500, 0, seed), at, 0.01);
    t.note(voice(Wave::Sine, 160, 0.8, 0.001, 0.06, 0, 0.02, 0, 50), at, 0.01);
    t.note(voice(Wave::Noise, 1, 0.3, 0.001, 0.03, 0, 0.01, 9000, 0, seed + 7), at, 0.005);
}

void zap(Track& t, double at) {
    t.note(voice(Wave::Square, 1800, 0.4, 0.001, 0.07, 0.1, 0.02, 6000, 300), at, 0.06);
    t.note(voice(Wave::Sine, 2400, 0.3, 0.001, 0.05, 0, 0.02, 0, 600), at, 0.04);
}

void footstep(Track& t, double at, uint32_t seed, double pitch) {
    t.note(voice(Wave::Noise, 1, 0.8, 0.002, 0.05, 0, 0.02, 900 * pitch, 0, seed), at, 0.01);
    t.note(voice(Wave::Sine, 90 * pitch, 0.6, 0.002, 0.05, 0, 0.02, 0, 60), at, 0.01);
}

// A death cry: a voiced tone falling in pitch with breath noise; kinds differ in pitch,
// length and roughness.
void cry(Track& t, double pitch, double length, Wave w, double breath, uint32_t seed) {
    Voice v = voice(w, pitch, 0.5, 0.02, 0.1, 0.7, 0.15, 1400, pitch * 0.55);
    v.vibrato = 0.6;
    t.note(v, 0, length);
    t.note(voice(Wave::Noise, 1, breath, 0.02, 0.1, 0.5, 0.2, 2500, 0, seed), 0, length);
    t.note(voice(Wave::Sine, 120, 0.5, 0.001, 0.1, 0, 0.05, 0, 50), 0, 0.02); // the hit
}

} // namespace

void addSounds(Registry& r) {
    const int letters[5] = {0, 2, 4, 5, 7};
    const char* names[5] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        r.bytes(std::string("sound/") + names[i] + "_take.wav", [i, letters](const Kit&) {
            return sound(0.5, false, [&](Track& t) {
                jingle(t, 67 + letters[i], Wave::Square, {0, 4, 7, 12});
            });
        });
    r.bytes("sound/Armor_take.wav", [](const Kit&) {
        return sound(0.7, false, [](Track& t) {
            jingle(t, 60, Wave::Triangle, {0, 7, 12, 19, 24});
            t.note(voice(Wave::Saw, 220, 0.2, 0.01, 0.3, 0.2, 0.3, 1500, 440), 0, 0.3);
        });
    });
    r.bytes("sound/Energy_take.wav", [](const Kit&) {
        return sound(0.6, false, [](Track& t) { jingle(t, 72, Wave::Sine, {0, 4, 7, 12, 16}); });
    });
    r.bytes("sound/Score_take.wav", [](const Kit&) {
        return sound(0.4, false, [](Track& t) {
            t.note(voice(Wave::Square, midiToHz(83), 0.4, 0.002, 0.05, 0.5, 0.05, 6000), 0, 0.06);
            t.note(voice(Wave::Square, midiToHz(88), 0.4, 0.002, 0.1, 0.4, 0.15, 6000), 0.07, 0.12);
        });
    });
    r.bytes("sound/bonus_hit.wav", [](const Kit&) {
        return sound(0.4, false, [](Track& t) {
            t.note(voice(Wave::Noise, 1, 0.6, 0.001, 0.08, 0, 0.05, 4000, 0, 3), 0, 0.02);
            t.note(voice(Wave::Triangle, 900, 0.5, 0.001, 0.25, 0, 0.05, 0, 1400), 0, 0.05);
        });
    });
    r.bytes("sound/mainmenuchg.WAV", [](const Kit&) {
        return sound(
            0.12, false,
            [](Track& t) {
                t.note(voice(Wave::Square, 1200, 0.4, 0.001, 0.04, 0, 0.02, 5000, 900), 0, 0.02);
            },
            0.6);
    });
    r.bytes("sound/hit.WAV", [](const Kit&) {
        return sound(0.25, false, [](Track& t) {
            t.note(voice(Wave::Noise, 1, 0.7, 0.001, 0.09, 0, 0.04, 1800, 0, 5), 0, 0.02);
            t.note(voice(Wave::Sine, 140, 0.8, 0.001, 0.12, 0, 0.04, 0, 60), 0, 0.02);
        });
    });
    r.bytes("sound/hero_die.WAV", [](const Kit&) {
        return sound(1.4, false, [](Track& t) {
            cry(t, 260, 0.7, Wave::Saw, 0.25, 9);
            t.note(voice(Wave::Noise, 1, 0.5, 0.01, 0.6, 0.2, 0.5, 600, 0, 11), 0.3, 0.5);
        });
    });
    // Loops.
    r.bytes("sound/shot_gun.WAV", [](const Kit&) {
        return sound(0.42, true, [](Track& t) {
            for (int i = 0; i < 4; ++i) gunshot(t, i * 0.105, 20 + i);
        });
    });
    r.bytes("sound/shot_laser.WAV", [](const Kit&) {
        return sound(0.42, true, [](Track& t) {
            for (int i = 0; i < 4; ++i) zap(t, i * 0.105);
        });
    });
    r.bytes("sound/step.WAV", [](const Kit&) {
        return sound(
            0.44, true,
            [](Track& t) {
                footstep(t, 0.0, 31, 1.0);
                footstep(t, 0.22, 32, 0.9);
            },
            0.6);
    });
    r.bytes("sound/fire.WAV", [](const Kit&) {
        return sound(
            2.0, true,
            [](Track& t) {
                t.note(voice(Wave::Noise, 1, 0.35, 0.3, 0.1, 1.0, 0.3, 700, 0, 41), 0, 2.0);
                Noise pops(43);
                for (int i = 0; i < 24; ++i) {
                    double at = (i + 0.5 * (pops.next() + 1)) * (2.0 / 24);
                    t.note(voice(Wave::Noise, 1, 0.4 + 0.3 * pops.next(), 0.001, 0.02, 0, 0.01,
                                 5000, 0, 50 + i),
                           at, 0.004);
                }
            },
            0.6);
    });
    r.bytes("sound/railway.WAV", [](const Kit&) {
        return sound(
            1.6, true,
            [](Track& t) {
                t.note(voice(Wave::Noise, 1, 0.3, 0.2, 0.1, 1.0, 0.2, 300, 0, 61), 0, 1.6);
                t.note(voice(Wave::Sine, 55, 0.3, 0.2, 0.1, 1.0, 0.2), 0, 1.6);
                for (double at : {0.0, 0.18, 0.8, 0.98}) {
                    t.note(voice(Wave::Noise, 1, 0.8, 0.001, 0.05, 0, 0.02, 2500, 0,
                                 70 + int(at * 10)),
                           at, 0.01);
                    t.note(voice(Wave::Square, 180, 0.3, 0.001, 0.04, 0, 0.02, 1200, 120), at,
                           0.01);
                }
            },
            0.6);
    });
    struct Cry {
        double pitch, length;
        Wave wave;
        double breath;
    };
    const Cry cries[7] = {{210, 0.45, Wave::Saw, 0.2},   {330, 0.35, Wave::Square, 0.15},
                          {280, 0.3, Wave::Saw, 0.4},    {150, 0.55, Wave::Saw, 0.25},
                          {120, 0.6, Wave::Square, 0.3}, {180, 0.4, Wave::Triangle, 0.6},
                          {380, 0.3, Wave::Saw, 0.2}};
    for (int k = 0; k < 7; ++k)
        r.bytes("sound/terr" + std::to_string(k + 1) + "_die.wav", [k, cries](const Kit&) {
            const Cry& c = cries[k];
            return sound(c.length + 0.4, false,
                         [&](Track& t) { cry(t, c.pitch, c.length, c.wave, c.breath, 80 + k); });
        });
}

} // namespace assetgen
