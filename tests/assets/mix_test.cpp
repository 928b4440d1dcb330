// The mix as the player hears it: the generated music and effects played through the game's
// own mixer over SDL_mixer onto SDL's disk driver, at the default loudness, and the file the
// driver writes measured. A busy fight must not reach full scale, and starting a game must not
// jump in loudness from the menu.

#include "core/controls.h"
#include "engine/media_libraries.h"
#include "engine/mixer.h"
#include "loudness.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a frame of the game does to a sound: plays it from its start (the same sound started
// again restarts), keeps a loop going, or stops it.
enum class Act { Once, Loop, Stop };

struct Cue {
    double at; // seconds into the scene
    std::string file;
    int voice; // the game's sound objects: one per terrorist, bonus, or shell sound
    Act act = Act::Once;
};

// The scene's cues, run by the audio thread before each buffer so they land on the same
// sample on every run, however fast the driver writes.
struct Script {
    Script(engine::Mixer& m, std::vector<Cue> c) : mixer(m), cues(std::move(c)) {}
    engine::Mixer& mixer;
    std::vector<Cue> cues; // by time
    std::map<std::pair<std::string, int>, engine::Sound> voices;
    int rate = 0, frameBytes = 0;
    // Frames of the scene, and how many more the mix runs on: the limiter's look-ahead and a
    // first sound's silent lead-in put the scene that much behind its first buffer. The file
    // holds every buffer mixed up to the last, whatever the driver writes once it is closed.
    long total = 0, tail = 0;
    long mixed = -1; // frames of the scene mixed; -1 before the first buffer
    size_t next = 0;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    void run(long until) {
        for (; next < cues.size() && long(cues[next].at * rate) < until; ++next) {
            const Cue& c = cues[next];
            engine::Sound& s = voices.at({c.file, c.voice});
            if (c.act == Act::Once)
                mixer.start(s, 0);
            else if (c.act == Act::Stop)
                mixer.stop(s);
            else if (!mixer.playing(s))
                mixer.start(s, -1);
        }
    }

    // After each buffer is mixed, before the driver writes it: the next buffer's cues.
    static void afterMix(void* self, Uint8*, int bytes) {
        auto& s = *static_cast<Script*>(self);
        const long frames = bytes / s.frameBytes;
        std::lock_guard lock(s.mutex);
        if (s.done) return;
        s.mixed = s.mixed < 0 ? 0 : s.mixed + frames;
        if (s.mixed >= s.total + s.tail) {
            s.done = true;
            s.finished.notify_all();
            return;
        }
        s.run(s.mixed + frames);
    }
};

class DiskMix : public testing::Test {
  protected:
    static constexpr int kRate = 44100, kChannels = 2;

    void SetUp() override {
        ASSERT_TRUE(fs::exists("sound/Game.ogg")) << "run in the build folder, after assetgen";
        ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "another test left the sound device open";
        std::string error;
        calls_ = engine::LoadMixerCalls(engine::kMixerLibrary, error);
        ASSERT_TRUE(calls_) << error;
    }

    // Plays the cues for `seconds` and measures what the driver wrote from the scene's first
    // sound on.
    std::vector<int16_t> render(std::vector<Cue> cues, double seconds) {
        const fs::path file =
            fs::temp_directory_path() / ("korvanta-mix-" + std::to_string(getpid()) + ".raw");
        const char* before = getenv("SDL_AUDIODRIVER");
        const std::string driver = before ? before : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1); // no waiting between buffers
        auto mixer = engine::Mixer::open(calls_.get(), "");
        if (before)
            setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        if (!mixer) {
            ADD_FAILURE() << "no sound device on the disk driver";
            return {};
        }
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        EXPECT_EQ(rate, kRate);
        EXPECT_EQ(channels, kChannels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        const TControls defaults;
        mixer->setVolumes(float(defaults.SoundLevel) / kMaxLevel,
                          float(defaults.MusicLevel) / kMaxLevel);

        std::stable_sort(cues.begin(), cues.end(),
                         [](const Cue& a, const Cue& b) { return a.at < b.at; });
        Script script(*mixer, cues);
        script.rate = kRate;
        script.frameBytes = kChannels * 2;
        script.total = long(seconds * kRate);
        script.tail = kRate / 10;
        for (const Cue& c : cues) {
            engine::Sound& s = script.voices[{c.file, c.voice}];
            if (s.chunk || s.stream) continue;
            if (c.file.ends_with(".ogg"))
                s.stream = mixer->stream(c.file);
            else
                s.chunk = mixer->chunk(c.file);
            EXPECT_TRUE(s.chunk || s.stream) << c.file;
        }
        Mix_SetPostMix(&Script::afterMix, &script);
        {
            std::unique_lock lock(script.mutex);
            script.finished.wait(lock, [&] { return script.done; });
        }
        Mix_SetPostMix(nullptr, nullptr);
        for (auto& [key, sound] : script.voices) mixer->stop(sound);
        script.voices.clear();
        mixer.reset(); // closes the device, and with it the file

        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        fs::remove(file);
        std::vector<int16_t> all(bytes.size() / 2);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
        // Silence comes first, mixed before the scene's first buffer.
        auto first = std::find_if(all.begin(), all.end(), [](int16_t s) { return s != 0; });
        const size_t start = size_t(first - all.begin()) / kChannels * kChannels;
        const size_t wanted = size_t(script.total) * kChannels;
        EXPECT_GE(all.size() - start, wanted) << "the driver wrote less than the scene";
        return {all.begin() + long(start),
                all.begin() + long(std::min(all.size(), start + wanted))};
    }

    Loudness report(const std::string& what, const std::vector<int16_t>& mix) {
        Loudness m = measure(mix, kRate, kChannels);
        std::cout << what << ": " << m.text() << "\n";
        return m;
    }

    std::unique_ptr<engine::MixerCalls> calls_;
};

std::string sound(const std::string& name) {
    return "sound/" + name;
}

// A busy fight on the railway level, as the game plays it: the game music, the train, steps,
// each weapon held in turn, the hero hit three times in 0.6 s, terrorists hit and dying in
// groups (a charged ball through a crowd), crates bursting into bonuses, pick-ups, and at the
// end the hero's death.
std::vector<Cue> busyFight() {
    std::vector<Cue> c = {{0, sound("Game.ogg"), 0, Act::Loop},
                          {0, sound("railway.WAV"), 0, Act::Loop}};
    const struct {
        const char* file;
        double from, to;
    } held[] = {{"step.WAV", 0, 2.5},        {"step.WAV", 4, 6},           {"step.WAV", 9, 11},
                {"shot_gun.WAV", 0.3, 4.8},  {"shot_laser.WAV", 5.0, 8.8}, {"fire.WAV", 9.0, 13.5},
                {"shot_gun.WAV", 13.6, 14.5}};
    for (const auto& h : held) {
        // The game checks the loop every frame while the key is held.
        for (double t = h.from; t < h.to; t += 0.015) c.push_back({t, sound(h.file), 0, Act::Loop});
        c.push_back({h.to, sound(h.file), 0, Act::Stop});
    }
    // Shots landing on terrorists and on the hero share one sound, started again each time.
    for (double t = 0.5; t < 13.5; t += 0.23) c.push_back({t, sound("hit.WAV"), 0});
    for (double t : {1.2, 1.5, 1.8, 7.1, 7.4, 11.0}) c.push_back({t, sound("hit.WAV"), 0});
    // Deaths: kind and the terrorist's own voice.
    const struct {
        double at;
        int kind, who;
    } deaths[] = {{2.0, 1, 0},  {2.05, 2, 0}, {3.1, 3, 0},  {4.0, 1, 1},  {4.0, 4, 0},
                  {4.02, 5, 0}, {6.0, 6, 0},  {6.0, 7, 0},  {6.01, 2, 1}, {6.03, 3, 1},
                  {6.05, 1, 2}, {8.0, 4, 1},  {8.1, 5, 1},  {10.5, 1, 3}, {10.5, 6, 1},
                  {12.0, 7, 1}, {12.0, 2, 2}, {12.02, 3, 2}};
    for (const auto& d : deaths)
        c.push_back({d.at, sound("terr" + std::to_string(d.kind) + "_die.wav"), d.who});
    // Crates burst: every bonus in them is hit at once, then picked up.
    for (int b = 0; b < 3; ++b) c.push_back({3.5 + 0.01 * b, sound("bonus_hit.wav"), b});
    for (int b = 0; b < 4; ++b) c.push_back({6.0 + 0.02 * b, sound("bonus_hit.wav"), 10 + b});
    for (int b = 0; b < 2; ++b) c.push_back({10.6, sound("bonus_hit.wav"), 20 + b});
    const struct {
        double at;
        const char* file;
        int who;
    } takes[] = {{4.2, "A_take.wav", 0},      {6.5, "Energy_take.wav", 0},
                 {7.8, "Armor_take.wav", 0},  {8.3, "Score_take.wav", 0},
                 {8.32, "Score_take.wav", 1}, {8.35, "Score_take.wav", 2},
                 {11.5, "B_take.wav", 0},     {12.5, "C_take.wav", 0},
                 {12.5, "D_take.wav", 0},     {13.0, "E_take.wav", 0}};
    for (const auto& t : takes) c.push_back({t.at, sound(t.file), t.who});
    c.push_back({13.2, sound("hero_die.WAV"), 0});
    return c;
}

// The most the game can start at once: every death cry, a crate's worth of bonuses hit and
// taken, the hero hit and dying, over the gun, the steps, the train and the music.
std::vector<Cue> pileUp() {
    std::vector<Cue> c = {{0, sound("Game.ogg"), 0, Act::Loop},
                          {0, sound("railway.WAV"), 0, Act::Loop},
                          {0, sound("step.WAV"), 0, Act::Loop},
                          {0, sound("shot_gun.WAV"), 0, Act::Loop}};
    for (int k = 1; k <= 7; ++k)
        c.push_back({1.0, sound("terr" + std::to_string(k) + "_die.wav"), 0});
    for (int b = 0; b < 6; ++b) c.push_back({1.0, sound("bonus_hit.wav"), b});
    for (const char* f : {"A_take.wav", "B_take.wav", "C_take.wav", "D_take.wav", "E_take.wav",
                          "Armor_take.wav", "Energy_take.wav", "Score_take.wav"})
        c.push_back({1.02, sound(f), 0});
    c.push_back({1.0, sound("hit.WAV"), 0});
    c.push_back({1.0, sound("hero_die.WAV"), 0});
    return c;
}

// What the player hears before starting a game, and a fight as long.
constexpr double kMenuSeconds = 30, kFightSeconds = 15;

TEST_F(DiskMix, ABusyFightStaysUnderFullScaleAndAsLoudAsTheMenuBeforeIt) {
    const Loudness menu =
        report("menu music", render({{0, sound("Menu.ogg"), 0, Act::Loop}}, kMenuSeconds));
    const Loudness game =
        report("game music", render({{0, sound("Game.ogg"), 0, Act::Loop}}, kFightSeconds));
    const Loudness fight = report("busy fight", render(busyFight(), kFightSeconds));
    for (const Loudness* m : {&menu, &game, &fight}) {
        EXPECT_EQ(m->clipped, 0);
        EXPECT_LT(m->peakDb, -0.1); // nothing within 1% of full scale
    }
    EXPECT_NEAR(fight.lufs, menu.lufs, 6.0);
    EXPECT_NEAR(game.lufs, menu.lufs, 3.0);
}

// Far more at once than the levels leave room for: the limiter holds it under full scale.
TEST_F(DiskMix, EverythingAtOnceIsLimitedBelowFullScale) {
    const Loudness pile = report("pile-up", render(pileUp(), 4));
    EXPECT_EQ(pile.clipped, 0);
    EXPECT_LT(pile.peakDb, -0.1);
}

} // namespace
