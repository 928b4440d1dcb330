// The command line of korvanta-scores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scoreserver {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8642;
    std::string db = "scores.sqlite";
    int workers = 8;
    std::int64_t maxScore = 100'000'000;
    int submissionsPerMinute = 10;
    bool help = false;
};

// The options, or an error message naming the bad argument.
struct ParsedOptions {
    std::optional<Options> options;
    std::string error;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

} // namespace scoreserver
