// The desktop a test program is given: it starts nothing and keeps what it was asked to
// start and open.
#pragma once

#include "core/desktop.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class RecordingDesktop : public Desktop {
  public:
    struct Launch {
        std::filesystem::path program;
        std::vector<std::string> args;
    };
    bool Spawn(const std::filesystem::path& program,
               const std::vector<std::string>& args) override {
        launches.push_back({program, args});
        return true;
    }
    bool Open(const std::string& target) override {
        opened.push_back(target);
        return true;
    }
    // The opener as `opener` says: it cannot start, it keeps running (waiting on a browser),
    // or it ends at once with that status.
    bool OpenAndFollow(const std::string& target, std::function<void(int)> ended) override {
        if (opener == kNoOpener) return false;
        opened.push_back(target);
        if (opener != kOpenerRuns && ended) ended(opener);
        return true;
    }
    static constexpr int kNoOpener = -2, kOpenerRuns = -1;
    int opener = 0;
    std::vector<Launch> launches;
    std::vector<std::string> opened;
};
