// Pictures decoded on a worker thread before anything draws them (the first screens', while
// the window opens), each handed over once to the drawing that first needs it.
#pragma once

#include "engine/scene.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class PicturesAhead {
  public:
    using Decode = std::function<SurfacePtr(const std::string& path, std::string& error)>;
    PicturesAhead(std::vector<std::string> paths, Decode decode);
    ~PicturesAhead(); // the worker stops after the picture under way
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // The pixels decoded for `path` (null with `error` set when they could not be), waiting
    // for them when under way. Nothing when `path` was not asked for, was taken already or
    // is not begun: the caller decodes it then.
    std::optional<SurfacePtr> take(const std::string& path, std::string& error);

  private:
    enum class Stage { Waiting, Decoding, Done, Taken };
    struct Result {
        Stage stage = Stage::Waiting;
        SurfacePtr pixels;
        std::string error;
    };
    std::mutex mutex_;
    std::condition_variable decoded_;
    std::map<std::string, Result> results_;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace engine
