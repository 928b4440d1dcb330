#include "engine/mixer.h"
#include "engine/limiter.h"
#include "engine/media_libraries.h"

#include <SDL.h>

#include <cmath>
#include <iostream>

namespace engine {
namespace {

constexpr int kChannels = 32;
// A quarter: a dozen sounds at once add up inside SDL_mixer's 16-bit sums without saturating
// them, and what that costs in resolution (two bits) lies under anything the game plays.
constexpr float kHeadroom = 0.25f;

void Limit(int, void* stream, int bytes, void* self) {
    auto* limiter = static_cast<Limiter*>(self);
    limiter->process(static_cast<int16_t*>(stream),
                     size_t(bytes) / sizeof(int16_t) / limiter->channels());
}

} // namespace

Mixer::Mixer(const MixerCalls& mix) : mix_(mix) {}

std::unique_ptr<Mixer> Mixer::open(const MixerCalls* calls, const std::string& error) {
    if (!calls) {
        std::cerr << "No sound: " << error << "\n";
        return nullptr;
    }
    const MixerCalls& mix = *calls;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "No sound: " << SDL_GetError() << "\n";
        return nullptr;
    }
    mix.init(MIX_INIT_OGG);
    if (mix.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::cerr << "No sound: " << Mix_GetError() << "\n";
        mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix.allocateChannels(kChannels);
    std::unique_ptr<Mixer> mixer(new Mixer(mix));
    mixer->limitTheMix();
    mixer->setVolumes(1, 1);
    return mixer;
}

// Without the limiter (a device in another format) everything plays at its own level, as
// SDL_mixer mixes it.
void Mixer::limitTheMix() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!mix_.querySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) return;
    auto limiter = std::make_unique<Limiter>(rate, channels, 1 / kHeadroom);
    if (!mix_.registerEffect(MIX_CHANNEL_POST, Limit, nullptr, limiter.get())) {
        std::cerr << "The sound plays unlimited: " << Mix_GetError() << "\n";
        return;
    }
    limiter_ = std::move(limiter);
    headroom_ = kHeadroom;
}

Mixer::~Mixer() {
    // The device may go on mixing after this: it must no longer reach the limiter.
    if (limiter_) mix_.unregisterEffect(MIX_CHANNEL_POST, Limit);
    mix_.haltChannel(-1);
    mix_.haltMusic();
    chunks_.clear();
    // Nothing plays any more; the device's thread mixes silence until the process ends.
    if (leaveDeviceOpen_) return;
    mix_.closeAudio();
    mix_.quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<Mix_Chunk> Mixer::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    std::shared_ptr<Mix_Chunk> c(file ? mix_.loadWav(file, 1) : nullptr,
                                 [free = mix_.freeChunk](Mix_Chunk* p) {
                                     if (p) free(p);
                                 });
    // A null pointer with a deleter still owns a control block; reset() drops it. The null is
    // cached too, so a file that failed is not opened again.
    if (!c) c.reset();
    chunks_[path] = c;
    return c;
}

std::shared_ptr<Mix_Music> Mixer::stream(const std::string& path) {
    // One stream per sound: the mixer plays one music at a time.
    Mix_Music* m = mix_.loadMusic(path.c_str());
    if (!m) return nullptr;
    return std::shared_ptr<Mix_Music>(m, mix_.freeMusic);
}

void Mixer::start(Sound& s, int loop) {
    stop(s);
    int loops = loop < 0 ? -1 : loop;
    if (s.stream) {
        // playMusic counts plays and playChannel counts repeats: loop 2 passes 3 here and 2 below,
        // three plays either way. A negative loop becomes -1, endless for both.
        if (mix_.playMusic(s.stream.get(), loops < 0 ? -1 : loops + 1) == 0)
            currentMusic_ = s.stream.get();
    } else if (s.chunk) {
        s.channel = mix_.playChannel(-1, s.chunk.get(), loops, -1);
    }
}

void Mixer::stop(Sound& s) {
    if (s.stream) {
        if (currentMusic_ == s.stream.get()) {
            mix_.haltMusic();
            currentMusic_ = nullptr;
        }
    } else if (playing(s)) {
        mix_.haltChannel(s.channel);
    }
    if (!s.stream) s.channel = -1;
}

bool Mixer::playing(const Sound& s) const {
    if (s.stream) return currentMusic_ == s.stream.get() && mix_.playingMusic();
    // The channel may have finished and been given to another chunk since, so being busy is not
    // enough.
    return s.chunk && s.channel >= 0 && mix_.playing(s.channel) &&
           mix_.getChunk(s.channel) == s.chunk.get();
}

void Mixer::setVolumes(float effects, float music) {
    mix_.volume(-1, int(std::lround(effects * headroom_ * MIX_MAX_VOLUME)));
    mix_.volumeMusic(int(std::lround(music * headroom_ * MIX_MAX_VOLUME)));
}

} // namespace engine
