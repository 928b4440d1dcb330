#include "engine/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <iostream>

namespace engine {
namespace {
constexpr int kChannels = 32;
}

std::unique_ptr<Mixer> Mixer::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "No sound: " << SDL_GetError() << "\n";
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::cerr << "No sound: " << Mix_GetError() << "\n";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<Mixer>(new Mixer());
}

Mixer::~Mixer() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<Mix_Chunk> Mixer::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    std::shared_ptr<Mix_Chunk> c(Mix_LoadWAV(path.c_str()), [](Mix_Chunk* p) {
        if (p) Mix_FreeChunk(p);
    });
    if (!c) c.reset();
    chunks_[path] = c;
    return c;
}

std::shared_ptr<Mix_Music> Mixer::stream(const std::string& path) {
    // One stream per sound: the mixer plays one music at a time.
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) return nullptr;
    return std::shared_ptr<Mix_Music>(m, Mix_FreeMusic);
}

void Mixer::start(Sound& s, int loop) {
    stop(s);
    int loops = loop < 0 ? -1 : loop;
    if (s.stream) {
        if (Mix_PlayMusic(s.stream.get(), loops < 0 ? -1 : loops + 1) == 0)
            currentMusic_ = s.stream.get();
    } else if (s.chunk) {
        s.channel = Mix_PlayChannel(-1, s.chunk.get(), loops);
    }
}

void Mixer::stop(Sound& s) {
    if (s.stream) {
        if (currentMusic_ == s.stream.get()) {
            Mix_HaltMusic();
            currentMusic_ = nullptr;
        }
    } else if (playing(s)) {
        Mix_HaltChannel(s.channel);
    }
    if (!s.stream) s.channel = -1;
}

bool Mixer::playing(const Sound& s) const {
    if (s.stream) return currentMusic_ == s.stream.get() && Mix_PlayingMusic();
    return s.chunk && s.channel >= 0 && Mix_Playing(s.channel) &&
           Mix_GetChunk(s.channel) == s.chunk.get();
}

void Mixer::setVolumes(float effects, float music) {
    Mix_Volume(-1, int(effects * MIX_MAX_VOLUME + 0.5f));
    Mix_VolumeMusic(int(music * MIX_MAX_VOLUME + 0.5f));
}

} // namespace engine
