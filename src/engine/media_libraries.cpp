/*
 * Fills tables of function pointers from two shared libraries on a background thread and hands
 * them to callers that block until the thread is done. The thread builds both tables in locals,
 * then publishes them with their error texts in one locked step. The four getters go through the
 * same wait, so asking for pictures also waits for sound. Nothing writes the results after that
 * step, which is why they can be read without the lock.
 */
#include "engine/media_libraries.h"

#include "engine/shared_library.h"

namespace engine {

std::unique_ptr<ImageCalls> LoadImageCalls(const std::string& file, std::string& error) {
    SharedLibrary h;
    if (!h.Open(file, error)) return nullptr;
    auto c = std::make_unique<ImageCalls>();
    // The chain stops at the first name not found; the half-filled table is then dropped, so a
    // caller never gets one with null entries.
    if (!(h.Take("IMG_Load_RW", c->load) && h.Take("IMG_SavePNG", c->savePng))) {
        error = file + " lacks calls the game makes";
        return nullptr;
    }
    return c;
}

std::unique_ptr<MixerCalls> LoadMixerCalls(const std::string& file, std::string& error) {
    SharedLibrary h;
    if (!h.Open(file, error)) return nullptr;
    auto c = std::make_unique<MixerCalls>();
    const bool complete =
        h.Take("Mix_Init", c->init) && h.Take("Mix_Quit", c->quit) &&
        h.Take("Mix_OpenAudio", c->openAudio) && h.Take("Mix_CloseAudio", c->closeAudio) &&
        h.Take("Mix_AllocateChannels", c->allocateChannels) &&
        h.Take("Mix_LoadWAV_RW", c->loadWav) && h.Take("Mix_FreeChunk", c->freeChunk) &&
        h.Take("Mix_LoadMUS", c->loadMusic) && h.Take("Mix_FreeMusic", c->freeMusic) &&
        h.Take("Mix_PlayMusic", c->playMusic) && h.Take("Mix_PlayChannelTimed", c->playChannel) &&
        h.Take("Mix_HaltChannel", c->haltChannel) && h.Take("Mix_HaltMusic", c->haltMusic) &&
        h.Take("Mix_Playing", c->playing) && h.Take("Mix_PlayingMusic", c->playingMusic) &&
        h.Take("Mix_GetChunk", c->getChunk) && h.Take("Mix_Volume", c->volume) &&
        h.Take("Mix_VolumeMusic", c->volumeMusic) && h.Take("Mix_QuerySpec", c->querySpec) &&
        h.Take("Mix_RegisterEffect", c->registerEffect) &&
        h.Take("Mix_UnregisterEffect", c->unregisterEffect);
    if (!complete) {
        error = file + " lacks calls the game makes";
        return nullptr;
    }
    return c;
}

MediaLibraries::MediaLibraries(std::string imageFile, std::string mixerFile)
    : imageFile_(std::move(imageFile)), mixerFile_(std::move(mixerFile)) {
    // Started in the body, once every member is constructed, since the thread uses the mutex, the
    // flag and the file names.
    thread_ = std::thread([this] {
        std::string imageError, mixerError;
        auto image = imageFile_.empty() ? nullptr : LoadImageCalls(imageFile_, imageError);
        auto mixer = mixerFile_.empty() ? nullptr : LoadMixerCalls(mixerFile_, mixerError);
        // Taken only after the slow loading, so the lock is held just for the moves.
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
    // The thread writes to members, so it must end before they are destroyed; destroying a
    // joinable std::thread would also terminate the program.
    thread_.join();
}

void MediaLibraries::wait() {
    std::unique_lock lock(mutex_);
    // Testing done_ covers spurious wakeups and a notify that came before this call.
    loaded_.wait(lock, [this] { return done_; });
}

const ImageCalls* MediaLibraries::image() {
    wait();
    // Still owned here: the pointer dies with this object.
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
