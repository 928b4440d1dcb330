// The desktop a test program is given: it starts nothing and keeps what it was asked to
// start and open.
#pragma once

#include "core/desktop.h"

#include <filesystem>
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
    std::vector<Launch> launches;
    std::vector<std::string> opened;
};
