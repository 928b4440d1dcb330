// SDL_image and SDL_mixer, loaded by name rather than linked. With the codec libraries
// under them (tiff, webp, fluidsynth, jack, glib, ...) they were a good part of the
// program's start: loading them on a thread of their own while the window opens takes
// them off the path to the first frame. Only the engine includes this.
#pragma once

#include "engine/context.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// The calls the engine makes, taken from the library; the headers give only their types.
struct ImageCalls {
    decltype(&::IMG_Load_RW) load = nullptr;
    decltype(&::IMG_SavePNG) savePng = nullptr;
};

struct MixerCalls {
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWav = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_LoadMUS) loadMusic = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannel = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&::Mix_GetChunk) getChunk = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    decltype(&::Mix_RegisterEffect) registerEffect = nullptr;
    decltype(&::Mix_UnregisterEffect) unregisterEffect = nullptr;
};

// Each library with every call, or null with the reason, which names the file, in `error`.
// A library once loaded stays for the life of the process; loading it again is cheap.
std::unique_ptr<ImageCalls> LoadImageCalls(const std::string& file, std::string& error);
std::unique_ptr<MixerCalls> LoadMixerCalls(const std::string& file, std::string& error);

// Loads both on its own thread from construction; the first to ask waits for them. An
// empty file name loads nothing (the headless backend has no sound device).
class MediaLibraries {
  public:
    MediaLibraries(std::string imageFile, std::string mixerFile);
    ~MediaLibraries();
    MediaLibraries(const MediaLibraries&) = delete;
    MediaLibraries& operator=(const MediaLibraries&) = delete;

    // Null when the library is missing or was not asked for; the reason is in the error.
    const ImageCalls* image();
    const MixerCalls* mixer();
    const std::string& imageError();
    const std::string& mixerError();

  private:
    void wait();

    std::string imageFile_, mixerFile_;
    std::unique_ptr<ImageCalls> image_;
    std::unique_ptr<MixerCalls> mixer_;
    std::string imageError_, mixerError_;
    std::mutex mutex_;
    std::condition_variable loaded_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace engine
