// The two music loops, composed by a small sequencer (bass, chords, lead, drums) and encoded
// as Ogg Vorbis. Notes that ring past the end of the loop are mixed into its start, so the
// track repeats without a seam.

#include "registry.h"
#include "synth.h"

#include <string>
#include <vector>

namespace assetgen {
namespace {

constexpr int kRate = 44100;

struct Song {
    double bpm;
    int bars;
    std::vector<std::vector<int>> chords; // per bar, MIDI notes, cycled
    bool driving;                         // the game track: busier drums and bass
    uint32_t seed;
};

Voice make(Wave w, double f, double amp, Envelope e, double lp, double pan, uint32_t seed = 1) {
    Voice v;
    v.wave = w;
    v.freq = f;
    v.amp = amp;
    v.env = e;
    v.lowpass = lp;
    v.pan = pan;
    v.seed = seed;
    return v;
}

void kick(Track& t, double at) {
    Voice v = make(Wave::Sine, 150, 0.9, {0.001, 0.18, 0, 0.05}, 0, 0);
    v.freqEnd = 40;
    t.note(v, at, 0.05);
}
void snare(Track& t, double at, uint32_t seed) {
    t.note(make(Wave::Noise, 1, 0.45, {0.001, 0.12, 0, 0.05}, 5000, 0.1, seed), at, 0.02);
    t.note(make(Wave::Triangle, 190, 0.3, {0.001, 0.08, 0, 0.03}, 0, 0.1), at, 0.02);
}
void hat(Track& t, double at, double amp, uint32_t seed) {
    t.note(make(Wave::Noise, 1, amp, {0.001, 0.03, 0, 0.02}, 12000, -0.3, seed), at, 0.005);
}

Bytes compose(const Song& s) {
    double beat = 60.0 / s.bpm, bar = 4 * beat;
    Track t(kRate, s.bars * bar, true);
    Noise dice(s.seed);
    std::vector<int> melody;
    for (int b = 0; b < s.bars; ++b) {
        const std::vector<int>& chord = s.chords[b % s.chords.size()];
        double t0 = b * bar;
        // Pad chord.
        for (size_t i = 0; i < chord.size(); ++i)
            t.note(make(Wave::Saw, midiToHz(chord[i]), 0.07, {0.3, 0.5, 0.7, 0.6},
                        s.driving ? 1800 : 1100, i % 2 ? 0.4 : -0.4),
                   t0, bar - 0.3);
        // Bass on the root, an octave below the chord.
        int root = chord[0] - 12;
        int steps = s.driving ? 8 : 4;
        for (int k = 0; k < steps; ++k) {
            int n = root + (s.driving && k % 4 == 3 ? 7 : 0);
            t.note(make(s.driving ? Wave::Saw : Wave::Triangle, midiToHz(n),
                        s.driving ? 0.28 : 0.35, {0.005, 0.15, 0.5, 0.08}, 700, 0),
                   t0 + k * bar / steps, bar / steps * 0.8);
        }
        // Lead: from the chord tones an octave up, a phrase per two bars, the last bar rests.
        bool rest = b % 8 == 7;
        int notes = s.driving ? 8 : 4;
        for (int k = 0; k < notes && !rest; ++k) {
            if (dice.next() < (s.driving ? -0.6 : -0.3)) continue;
            int pick = int((dice.next() + 1) * 0.5 * chord.size()) % int(chord.size());
            int n = chord[pick] + 12 + (dice.next() > 0.7 ? 12 : 0);
            Voice v =
                make(s.driving ? Wave::Square : Wave::Triangle, midiToHz(n), s.driving ? 0.12 : 0.2,
                     {0.01, 0.2, 0.5, 0.15}, s.driving ? 3500 : 2500, 0.2);
            v.vibrato = 0.15;
            t.note(v, t0 + k * bar / notes, bar / notes * 0.7);
        }
        // Drums.
        for (int k = 0; k < 4; ++k) {
            double at = t0 + k * beat;
            if (s.driving) {
                kick(t, at);
                if (k % 2 == 1) snare(t, at, 100 + b * 4 + k);
                hat(t, at + beat / 2, 0.18, 200 + b * 4 + k);
                hat(t, at, 0.1, 300 + b * 4 + k);
            } else {
                if (k == 0 || k == 2) kick(t, at);
                hat(t, at + beat / 2, 0.06, 200 + b * 4 + k);
            }
        }
    }
    t.normalize(0.8);
    return encodeOgg(t.left(), t.right(), kRate, 0.2f);
}

} // namespace

void addMusic(Registry& r) {
    // Menu: slow and moody, D minor, 40 s. Game: driving, A minor, 37.5 s.
    r.bytes("sound/Menu.ogg", [](const Kit&) {
        return compose(
            {96, 16, {{62, 65, 69}, {58, 62, 65}, {65, 69, 72}, {60, 64, 67}}, false, 7});
    });
    r.bytes("sound/Game.ogg", [](const Kit&) {
        return compose({128,
                        20,
                        {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}, {57, 60, 64}},
                        true,
                        13});
    });
}

} // namespace assetgen
