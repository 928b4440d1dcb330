#include "engine/media_libraries.h"

#include <dlfcn.h>

namespace engine {
namespace {

template <class F> bool Take(void* handle, const char* name, F& call) {
    call = reinterpret_cast<F>(dlsym(handle, name));
    return call != nullptr;
}

// Never unmapped: the codec libraries under SDL_mixer leave threads and exit handlers.
void* Open(const std::string& file, std::string& error) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + file;
    }
    return handle;
}

} // namespace

std::unique_ptr<ImageCalls> LoadImageCalls(const std::string& file, std::string& error) {
    void* h = Open(file, error);
    if (!h) return nullptr;
    auto c = std::make_unique<ImageCalls>();
    if (!(Take(h, "IMG_Load_RW", c->load) && Take(h, "IMG_SavePNG", c->savePng))) {
        error = file + " lacks calls the game makes";
        return nullptr;
    }
    return c;
}

std::unique_ptr<MixerCalls> LoadMixerCalls(const std::string& file, std::string& error) {
    void* h = Open(file, error);
    if (!h) return nullptr;
    auto c = std::make_unique<MixerCalls>();
    const bool complete =
        Take(h, "Mix_Init", c->init) && Take(h, "Mix_Quit", c->quit) &&
        Take(h, "Mix_OpenAudio", c->openAudio) && Take(h, "Mix_CloseAudio", c->closeAudio) &&
        Take(h, "Mix_AllocateChannels", c->allocateChannels) &&
        Take(h, "Mix_LoadWAV_RW", c->loadWav) && Take(h, "Mix_FreeChunk", c->freeChunk) &&
        Take(h, "Mix_LoadMUS", c->loadMusic) && Take(h, "Mix_FreeMusic", c->freeMusic) &&
        Take(h, "Mix_PlayMusic", c->playMusic) && Take(h, "Mix_PlayChannelTimed", c->playChannel) &&
        Take(h, "Mix_HaltChannel", c->haltChannel) && Take(h, "Mix_HaltMusic", c->haltMusic) &&
        Take(h, "Mix_Playing", c->playing) && Take(h, "Mix_PlayingMusic", c->playingMusic) &&
        Take(h, "Mix_GetChunk", c->getChunk) && Take(h, "Mix_Volume", c->volume) &&
        Take(h, "Mix_VolumeMusic", c->volumeMusic) && Take(h, "Mix_QuerySpec", c->querySpec) &&
        Take(h, "Mix_RegisterEffect", c->registerEffect) &&
        Take(h, "Mix_UnregisterEffect", c->unregisterEffect);
    if (!complete) {
        error = file + " lacks calls the game makes";
        return nullptr;
    }
    return c;
}

MediaLibraries::MediaLibraries(std::string imageFile, std::string mixerFile)
    : imageFile_(std::move(imageFile)), mixerFile_(std::move(mixerFile)) {
    thread_ = std::thread([this] {
        std::string imageError, mixerError;
        auto image = imageFile_.empty() ? nullptr : LoadImageCalls(imageFile_, imageError);
        auto mixer = mixerFile_.empty() ? nullptr : LoadMixerCalls(mixerFile_, mixerError);
        std::lock_guard lock(mutex_);
        image_ = std::move(image);
        mixer_ = std::move(mixer);
        imageError_ = imageFile_.empty() ? "no picture library asked for" : imageError;
        mixerError_ = mixerFile_.empty() ? "no sound library asked for" : mixerError;
        done_ = true;
        loaded_.notify_all();
    });
}

MediaLibraries::~MediaLibraries() {
    thread_.join();
}

void MediaLibraries::wait() {
    std::unique_lock lock(mutex_);
    loaded_.wait(lock, [this] { return done_; });
}

const ImageCalls* MediaLibraries::image() {
    wait();
    return image_.get();
}

const MixerCalls* MediaLibraries::mixer() {
    wait();
    return mixer_.get();
}

const std::string& MediaLibraries::imageError() {
    wait();
    return imageError_;
}

const std::string& MediaLibraries::mixerError() {
    wait();
    return mixerError_;
}

} // namespace engine
