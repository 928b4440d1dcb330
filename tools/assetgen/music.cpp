// The two music loops, composed by a small sequencer (bass, chords, lead, arpeggio, drums) in
// sections of different texture and dynamics, and encoded as Ogg Vorbis. Notes that ring past the
// end of the loop are mixed into its start, so the track repeats without a seam.

#include "registry.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// A modest rate: the tracks are long, and nothing in them needs more.
constexpr int kRate = 32000;
// The RMS of each whole track, in dB of full scale, the same for both: a little under the
// guns, and high enough that a busy fight, all its effects added, plays near the menu's level.
constexpr double kMusicDb = -20;

// What plays in a section: the texture changes from one to the next, so a long track is
// heard as intro, verses, choruses, a break and a bridge rather than one phrase repeated.
struct Section {
    int bars;
    std::vector<std::vector<int>> chords; // per bar, MIDI notes, cycled
    double level;                         // dynamics: 1 is the fullest
    bool drums, bass, lead, arpeggio;
    int motif; // which melody: sections sharing a motif share their tune
};

struct Song {
    double bpm;
    bool driving; // the game track: busier drums and bass, brighter sounds
    uint32_t seed;
    std::vector<Section> sections;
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

void kick(Track& t, double at, double level) {
    Voice v = make(Wave::Sine, 150, 0.9 * level, {0.001, 0.18, 0, 0.05}, 0, 0);
    v.freqEnd = 40;
    t.note(v, at, 0.05);
}
void snare(Track& t, double at, double level, uint32_t seed) {
    t.note(make(Wave::Noise, 1, 0.45 * level, {0.001, 0.12, 0, 0.05}, 5000, 0.1, seed), at, 0.02);
    t.note(make(Wave::Triangle, 190, 0.3 * level, {0.001, 0.08, 0, 0.03}, 0, 0.1), at, 0.02);
}
void hat(Track& t, double at, double amp, uint32_t seed) {
    t.note(make(Wave::Noise, 1, amp, {0.001, 0.03, 0, 0.02}, 12000, -0.3, seed), at, 0.005);
}

// A tune of two bars: for each eighth, a chord-tone index (or -1 for a rest) and an octave.
struct Motif {
    std::vector<int> steps;
    std::vector<int> octave;
};

Motif makeMotif(Noise& dice, bool busy) {
    Motif m;
    for (int k = 0; k < 16; ++k) {
        bool rest = dice.next() < (busy ? -0.45 : -0.1) || (k % 8 == 7);
        m.steps.push_back(rest ? -1 : int((dice.next() + 1) * 1.5) % 3);
        m.octave.push_back(dice.next() > 0.6 ? 1 : 0);
    }
    return m;
}

void playSection(Track& t, const Song& s, const Section& sec, double start, const Motif& motif,
                 uint32_t seed) {
    const double beat = 60.0 / s.bpm, bar = 4 * beat;
    for (int b = 0; b < sec.bars; ++b) {
        const std::vector<int>& chord = sec.chords[size_t(b) % sec.chords.size()];
        const double t0 = start + b * bar;
        const uint32_t bs = seed + uint32_t(b) * 16;
        // The level swells over the section's first bar from the previous one's.
        const double lv = sec.level;
        for (size_t i = 0; i < chord.size(); ++i)
            t.note(make(Wave::Saw, midiToHz(chord[i]), 0.07 * (0.6 + 0.4 * lv),
                        {0.3, 0.5, 0.7, 0.6}, (s.driving ? 1200 : 800) + 900 * lv,
                        i % 2 ? 0.4 : -0.4),
                   t0, bar - 0.3);
        if (sec.bass) {
            int root = chord[0] - 12;
            int steps = s.driving ? 8 : 4;
            for (int k = 0; k < steps; ++k) {
                int n = root + (s.driving && k % 4 == 3 ? 7 : 0);
                t.note(make(s.driving ? Wave::Saw : Wave::Triangle, midiToHz(n),
                            (s.driving ? 0.28 : 0.35) * lv, {0.005, 0.15, 0.5, 0.08}, 700, 0),
                       t0 + k * bar / steps, bar / steps * 0.8);
            }
        }
        if (sec.arpeggio) {
            for (int k = 0; k < 8; ++k) {
                int n = chord[size_t(k) % chord.size()] + 12 * (k / 3 % 2 + 1);
                t.note(make(Wave::Triangle, midiToHz(n), 0.11 * lv, {0.005, 0.12, 0.3, 0.2}, 4000,
                            k % 2 ? 0.5 : -0.5),
                       t0 + k * bar / 8, bar / 8 * 0.6);
            }
        }
        if (sec.lead) {
            for (int k = 0; k < 8; ++k) {
                size_t m = size_t((b % 2) * 8 + k);
                if (motif.steps[m] < 0) continue;
                int n = chord[size_t(motif.steps[m]) % chord.size()] + 12 + 12 * motif.octave[m];
                Voice v = make(s.driving ? Wave::Square : Wave::Triangle, midiToHz(n),
                               (s.driving ? 0.12 : 0.2) * (0.7 + 0.3 * lv), {0.01, 0.2, 0.5, 0.15},
                               s.driving ? 3500 : 2500, 0.2);
                v.vibrato = 0.15;
                t.note(v, t0 + k * bar / 8, bar / 8 * 0.9);
            }
        }
        if (sec.drums) {
            for (int k = 0; k < 4; ++k) {
                double at = t0 + k * beat;
                uint32_t ds = bs + uint32_t(k);
                if (s.driving) {
                    kick(t, at, lv);
                    if (k % 2 == 1) snare(t, at, lv, ds + 1000);
                    hat(t, at + beat / 2, 0.18 * lv, ds + 2000);
                    hat(t, at, 0.1 * lv, ds + 3000);
                } else {
                    // A soft kick: it set the track's peaks, which held its level down.
                    if (k == 0 || k == 2) kick(t, at, 0.7 * lv);
                    if (lv > 0.85 && k == 3) snare(t, at, 0.6 * lv, ds + 1000);
                    hat(t, at + beat / 2, 0.06 * lv, ds + 2000);
                }
            }
            // A fill into the next section.
            if (b == sec.bars - 1 && lv > 0.7)
                for (int k = 0; k < 4; ++k)
                    snare(t, t0 + 3 * beat + k * beat / 4, lv * 0.7, bs + 9 + k);
        }
    }
}

Bytes compose(const Song& s) {
    const double bar = 4 * 60.0 / s.bpm;
    int bars = 0;
    for (const Section& sec : s.sections) bars += sec.bars;
    Track t(kRate, bars * bar, true);
    Noise dice(s.seed);
    std::vector<Motif> motifs;
    for (int i = 0; i < 4; ++i) motifs.push_back(makeMotif(dice, s.driving));
    double start = 0;
    uint32_t seed = s.seed * 1000;
    for (const Section& sec : s.sections) {
        playSection(t, s, sec, start, motifs[size_t(sec.motif) % motifs.size()], seed);
        start += sec.bars * bar;
        seed += uint32_t(sec.bars) * 64;
    }
    // One gain for both channels, from their mono mix measured over the whole loop, so both
    // tracks play equally loud however their sections differ.
    Buffer l = t.left(), r = t.right();
    Buffer mix = t.mono();
    float peak = 1e-9f;
    for (size_t i = 0; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    const double whole = double(mix.size()) / kRate;
    const float gain = std::min(
        float(std::pow(10.0, (kMusicDb - loudnessDb(mix, kRate, whole)) / 20)), 0.9f / peak);
    for (auto& x : l) x *= gain;
    for (auto& x : r) x *= gain;
    return encodeOgg(l, r, kRate, 0.2f);
}

} // namespace

void addMusic(Registry& r) {
    // Menu: slow and moody, D minor, 40 bars at 96 bpm (100 s). The opening, which the player
    // hears on every start, has the bass under it: alone, the arpeggio sat 10 dB under the rest.
    r.bytes("sound/Menu.ogg", [](const Kit&) {
        const std::vector<std::vector<int>> verse = {
            {62, 65, 69}, {58, 62, 65}, {65, 69, 72}, {60, 64, 67}};
        const std::vector<std::vector<int>> chorus = {
            {58, 62, 65}, {60, 64, 67}, {62, 65, 69}, {57, 61, 64}};
        const std::vector<std::vector<int>> bridge = {
            {55, 58, 62}, {57, 60, 64}, {53, 57, 60}, {57, 61, 64}};
        return compose({96,
                        false,
                        7,
                        {{4, verse, 0.7, false, true, false, true, 0},
                         {8, verse, 0.75, true, true, true, false, 0},
                         {8, chorus, 0.95, true, true, true, true, 1},
                         {4, bridge, 0.5, false, true, false, true, 2},
                         {8, verse, 0.85, true, true, true, true, 3},
                         {4, chorus, 1.0, true, true, true, false, 1},
                         {4, verse, 0.65, false, true, true, true, 0}}});
    });
    // Game: driving, A minor, 52 bars at 128 bpm (97.5 s).
    r.bytes("sound/Game.ogg", [](const Kit&) {
        const std::vector<std::vector<int>> verse = {
            {57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
        const std::vector<std::vector<int>> chorus = {
            {53, 57, 60}, {55, 59, 62}, {57, 60, 64}, {57, 60, 64}};
        const std::vector<std::vector<int>> bridge = {
            {50, 53, 57}, {52, 56, 59}, {53, 57, 60}, {52, 56, 59}};
        return compose({128,
                        true,
                        13,
                        {{4, verse, 0.55, true, false, false, true, 0},
                         {8, verse, 0.8, true, true, true, false, 0},
                         {8, chorus, 1.0, true, true, true, true, 1},
                         {4, verse, 0.6, false, true, false, true, 2},
                         {8, bridge, 0.85, true, true, true, false, 2},
                         {8, verse, 0.9, true, true, true, true, 3},
                         {8, chorus, 1.0, true, true, true, true, 1},
                         {4, bridge, 0.6, true, false, false, true, 0}}});
    });
}

} // namespace assetgen
