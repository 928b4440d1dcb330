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
            double fEnd = 0, uint32_t seed = 1, double hp = 0) {
    Voice v;
    v.wave = w;
    v.freq = f;
    v.freqEnd = fEnd;
    v.amp = amp;
    v.env = {a, d, s, r};
    v.lowpass = lp;
    v.highpass = hp;
    v.seed = seed;
    return v;
}

// Loudness of each kind of effect, in dB of full scale over its loudest 50 ms: the guns lead,
// bodies and cries sit just under them, pick-ups under those, and what loops under the play
// (steps, fire, the train) stays in the background. No effect peaks above half of full scale,
// so a few at once still fit under it before the mixer's limiter has to act.
enum class Level { Weapon, Impact, Cry, Pickup, Interface, Step, Ambience };

constexpr double kPeak = 0.5; // -6 dB

double levelDb(Level l) {
    switch (l) {
    case Level::Weapon:
        return -18;
    case Level::Impact:
        return -19;
    case Level::Cry:
        return -20;
    case Level::Pickup:
        return -23;
    case Level::Interface:
        return -27;
    case Level::Step:
        return -26;
    case Level::Ambience:
        return -28;
    }
    return -27;
}

Bytes sound(double seconds, bool loop, Level level, const std::function<void(Track&)>& fill) {
    Track t(kRate, seconds, loop);
    fill(t);
    Buffer m = t.mono();
    levelTo(m, kRate, levelDb(level), kPeak);
    return encodeWav(m, kRate);
}

// Pick-up jingle: a rising arpeggio from `base`.
void jingle(Track& t, int base, Wave w, std::initializer_list<int> steps) {
    double at = 0;
    for (int s : steps) {
        t.note(voice(w, midiToHz(base + s), 0.5, 0.004, 0.08, 0.3, 0.08, 5000), at, 0.07);
        at += 0.055;
    }
}

// A gun shot: the crack of the muzzle, the body of the blast, a low thump and the room.
void gunshot(Track& t, double at, uint32_t seed) {
    t.note(voice(Wave::Noise, 1, 0.7, 0.0005, 0.025, 0, 0.01, 9000, 0, seed, 1800), at, 0.004);
    t.note(voice(Wave::Noise, 1, 1.0, 0.001, 0.09, 0, 0.04, 1500, 0, seed + 11, 120), at, 0.01);
    t.note(voice(Wave::Sine, 130, 1.0, 0.001, 0.14, 0, 0.05, 0, 38), at, 0.02);
    t.note(voice(Wave::Noise, 1, 0.25, 0.005, 0.25, 0, 0.05, 600, 0, seed + 23), at + 0.01, 0.02);
}

// A laser bolt: a falling whine over a short low hum, so it has weight too.
void zap(Track& t, double at) {
    t.note(voice(Wave::Square, 1800, 0.35, 0.001, 0.07, 0.1, 0.02, 6000, 300), at, 0.06);
    t.note(voice(Wave::Sine, 2400, 0.25, 0.001, 0.05, 0, 0.02, 0, 600), at, 0.04);
    t.note(voice(Wave::Saw, 220, 0.45, 0.002, 0.08, 0, 0.03, 900, 70), at, 0.03);
}

// A step: the heel lands, the sole rolls onto the ground a moment later, grit scuffs.
void footstep(Track& t, double at, uint32_t seed, double pitch) {
    t.note(voice(Wave::Noise, 1, 0.9, 0.001, 0.035, 0, 0.02, 450 * pitch, 0, seed), at, 0.005);
    t.note(voice(Wave::Sine, 75 * pitch, 0.7, 0.001, 0.05, 0, 0.02, 0, 50), at, 0.005);
    t.note(voice(Wave::Noise, 1, 0.45, 0.002, 0.03, 0, 0.02, 1600 * pitch, 0, seed + 5, 300),
           at + 0.035, 0.005);
    t.note(voice(Wave::Noise, 1, 0.12, 0.01, 0.05, 0, 0.03, 6000, 0, seed + 9, 2200), at + 0.03,
           0.02);
}

// A body hit: a dull thud with a short slap on top.
void bodyHit(Track& t, double at, uint32_t seed) {
    t.note(voice(Wave::Sine, 170, 1.0, 0.001, 0.09, 0, 0.03, 0, 55), at, 0.01);
    t.note(voice(Wave::Noise, 1, 0.7, 0.001, 0.06, 0, 0.03, 800, 0, seed), at, 0.01);
    t.note(voice(Wave::Noise, 1, 0.35, 0.0005, 0.012, 0, 0.006, 7000, 0, seed + 3, 1200), at,
           0.002);
}

// A body falling to the ground.
void bodyFall(Track& t, double at, uint32_t seed) {
    t.note(voice(Wave::Sine, 95, 0.8, 0.002, 0.16, 0, 0.05, 0, 40), at, 0.02);
    t.note(voice(Wave::Noise, 1, 0.5, 0.003, 0.12, 0, 0.06, 380, 0, seed), at, 0.02);
    t.note(voice(Wave::Noise, 1, 0.3, 0.003, 0.08, 0, 0.05, 500, 0, seed + 1), at + 0.11, 0.02);
}

// A death cry: a voiced tone falling in pitch with breath noise, then the fall; kinds differ
// in pitch, length and roughness.
void cry(Track& t, double pitch, double length, Wave w, double breath, uint32_t seed) {
    Voice v = voice(w, pitch, 0.5, 0.02, 0.1, 0.7, 0.15, 1300, pitch * 0.55, 1, 160);
    v.vibrato = 0.6;
    t.note(v, 0, length);
    t.note(voice(Wave::Noise, 1, breath, 0.02, 0.1, 0.5, 0.2, 2500, 0, seed, 300), 0, length);
    bodyFall(t, length + 0.05, seed + 40);
}

} // namespace

void addSounds(Registry& r) {
    const int letters[5] = {0, 2, 4, 5, 7};
    const char* names[5] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        r.bytes(std::string("sound/") + names[i] + "_take.wav", [i, letters](const Kit&) {
            return sound(0.5, false, Level::Pickup, [&](Track& t) {
                jingle(t, 67 + letters[i], Wave::Square, {0, 4, 7, 12});
            });
        });
    r.bytes("sound/Armor_take.wav", [](const Kit&) {
        return sound(0.7, false, Level::Pickup, [](Track& t) {
            jingle(t, 60, Wave::Triangle, {0, 7, 12, 19, 24});
            t.note(voice(Wave::Saw, 220, 0.2, 0.01, 0.3, 0.2, 0.3, 1500, 440), 0, 0.3);
        });
    });
    r.bytes("sound/Energy_take.wav", [](const Kit&) {
        return sound(0.6, false, Level::Pickup, [](Track& t) {
            jingle(t, 72, Wave::Sine, {0, 4, 7, 12, 16});
        });
    });
    r.bytes("sound/Score_take.wav", [](const Kit&) {
        return sound(0.4, false, Level::Pickup, [](Track& t) {
            t.note(voice(Wave::Square, midiToHz(83), 0.4, 0.002, 0.05, 0.5, 0.05, 6000), 0, 0.06);
            t.note(voice(Wave::Square, midiToHz(88), 0.4, 0.002, 0.1, 0.4, 0.15, 6000), 0.07, 0.12);
        });
    });
    // A shot knocks a bonus loose: a metallic ping, unlike any body hit.
    r.bytes("sound/bonus_hit.wav", [](const Kit&) {
        return sound(0.4, false, Level::Pickup, [](Track& t) {
            t.note(voice(Wave::Noise, 1, 0.5, 0.001, 0.03, 0, 0.02, 6000, 0, 3, 1500), 0, 0.005);
            t.note(voice(Wave::Triangle, 1250, 0.5, 0.001, 0.25, 0, 0.05, 0, 1500), 0, 0.05);
            t.note(voice(Wave::Sine, 1870, 0.25, 0.001, 0.18, 0, 0.05), 0, 0.03);
        });
    });
    r.bytes("sound/mainmenuchg.WAV", [](const Kit&) {
        return sound(0.12, false, Level::Interface, [](Track& t) {
            t.note(voice(Wave::Square, 1200, 0.4, 0.001, 0.04, 0, 0.02, 5000, 900), 0, 0.02);
        });
    });
    // A bullet in a body: the hero taking damage and a terrorist being hit.
    r.bytes("sound/hit.WAV", [](const Kit&) {
        return sound(0.25, false, Level::Impact, [](Track& t) { bodyHit(t, 0, 5); });
    });
    r.bytes("sound/hero_die.WAV", [](const Kit&) {
        return sound(1.6, false, Level::Cry, [](Track& t) {
            bodyHit(t, 0, 8);
            Voice groan = voice(Wave::Saw, 240, 0.5, 0.03, 0.2, 0.75, 0.3, 1100, 95, 1, 140);
            groan.vibrato = 0.9;
            t.note(groan, 0.06, 0.8);
            t.note(voice(Wave::Noise, 1, 0.3, 0.05, 0.3, 0.4, 0.3, 1800, 0, 9, 250), 0.06, 0.8);
            bodyFall(t, 1.0, 11);
        });
    });
    // Loops.
    r.bytes("sound/shot_gun.WAV", [](const Kit&) {
        return sound(0.42, true, Level::Weapon, [](Track& t) {
            for (int i = 0; i < 4; ++i) gunshot(t, i * 0.105, 20 + i);
        });
    });
    r.bytes("sound/shot_laser.WAV", [](const Kit&) {
        return sound(0.42, true, Level::Weapon, [](Track& t) {
            for (int i = 0; i < 4; ++i) zap(t, i * 0.105);
        });
    });
    r.bytes("sound/step.WAV", [](const Kit&) {
        return sound(0.44, true, Level::Step, [](Track& t) {
            footstep(t, 0.0, 31, 1.0);
            footstep(t, 0.22, 37, 0.9);
        });
    });
    r.bytes("sound/fire.WAV", [](const Kit&) {
        return sound(2.0, true, Level::Ambience, [](Track& t) {
            t.note(voice(Wave::Noise, 1, 0.35, 0.3, 0.1, 1.0, 0.3, 700, 0, 41), 0, 2.0);
            Noise pops(43);
            for (int i = 0; i < 24; ++i) {
                double at = (i + 0.5 * (pops.next() + 1)) * (2.0 / 24);
                t.note(voice(Wave::Noise, 1, 0.4 + 0.3 * pops.next(), 0.001, 0.02, 0, 0.01, 5000, 0,
                             50 + i),
                       at, 0.004);
            }
        });
    });
    r.bytes("sound/railway.WAV", [](const Kit&) {
        return sound(1.6, true, Level::Ambience, [](Track& t) {
            t.note(voice(Wave::Noise, 1, 0.3, 0.2, 0.1, 1.0, 0.2, 300, 0, 61), 0, 1.6);
            t.note(voice(Wave::Sine, 55, 0.3, 0.2, 0.1, 1.0, 0.2), 0, 1.6);
            for (double at : {0.0, 0.18, 0.8, 0.98}) {
                t.note(voice(Wave::Noise, 1, 0.8, 0.001, 0.05, 0, 0.02, 2500, 0, 70 + int(at * 10)),
                       at, 0.01);
                t.note(voice(Wave::Square, 180, 0.3, 0.001, 0.04, 0, 0.02, 1200, 120), at, 0.01);
            }
        });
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
            return sound(c.length + 0.45, false, Level::Cry,
                         [&](Track& t) { cry(t, c.pitch, c.length, c.wave, c.breath, 80 + k); });
        });
}

} // namespace assetgen
