/*
 * Plays sounds through SDL_mixer: effects as cached chunks on channels, music as a stream in the
 * single music slot. open() starts the audio subsystem and the device, and shuts the subsystem
 * again if the device fails. chunk() and stream() make the shared data, and start(), stop() and
 * playing() work on a Sound that holds it. Channels are reused, so a sound's claim to one is
 * judged by the chunk it carries, and a claim to the music slot by currentMusic_.
 */
#include "engine/mixer.h"
#include "engine/media_libraries.h"

#include <SDL.h>

#include <iostream>

namespace engine {
namespace {
constexpr int kChannels = 32;
}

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
    return std::unique_ptr<Mixer>(new Mixer(mix));
}

Mixer::~Mixer() {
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
    // Adding 0.5 rounds to the nearest step: 0.7 * 128 = 89.6 becomes 90. Channel -1 means all of
    // them.
    mix_.volume(-1, int(effects * MIX_MAX_VOLUME + 0.5f));
    mix_.volumeMusic(int(music * MIX_MAX_VOLUME + 0.5f));
}

} // namespace engine
