/*
 * Decodes a list of pictures in order on one worker thread and hands each over once. The worker
 * and take() share results_ under mutex_, and the stage of an entry decides which of them may
 * touch its picture.
 */
#include "engine/pictures_ahead.h"

namespace engine {

PicturesAhead::PicturesAhead(std::vector<std::string> paths, Decode decode) {
    // Each path has its entry before the worker starts, so take() can tell a listed path from an
    // unknown one.
    for (const auto& path : paths) results_[path];
    worker_ = std::thread([this, paths = std::move(paths), decode = std::move(decode)] {
        for (const auto& path : paths) {
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                Result& r = results_[path];
                if (r.stage != Stage::Waiting) continue; // taken, or named twice
                r.stage = Stage::Decoding;
            }
            // Decoding runs without the lock, so take() can fetch other pictures meanwhile.
            std::string error;
            SurfacePtr pixels = decode(path, error);
            std::lock_guard lock(mutex_);
            Result& r = results_[path];
            r.pixels = std::move(pixels);
            r.error = std::move(error);
            r.stage = Stage::Done;
            decoded_.notify_all();
        }
    });
}

PicturesAhead::~PicturesAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    worker_.join();
}

std::optional<SurfacePtr> PicturesAhead::take(const std::string& path, std::string& error) {
    std::unique_lock lock(mutex_);
    auto it = results_.find(path);
    if (it == results_.end()) return std::nullopt;
    Result& r = it->second;
    decoded_.wait(lock, [&] { return r.stage != Stage::Decoding; });
    const bool ready = r.stage == Stage::Done;
    // Set even when the picture was still waiting, so the worker skips what the caller now
    // decodes.
    r.stage = Stage::Taken;
    if (!ready) return std::nullopt;
    error = std::move(r.error);
    return std::move(r.pixels);
}

} // namespace engine
