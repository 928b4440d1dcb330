// The command line of the korvanta program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// Levels go on without end; --level stops at a number a game could reach.
constexpr int32_t kHighestStartLevel = 999;

struct CommandLine {
    bool help = false, version = false, headless = false;
    bool start = false; // a new game begins at once, as the main menu's Start begins one
    bool daily = false; // the daily run begins at once, as START's DAILY begins it
    std::optional<uint64_t> frames;   // run this many frames, then exit
    std::optional<int32_t> level;     // with start: the level the new game begins at
    std::filesystem::path screenshot; // PNG of the last frame
    std::optional<uint8_t> windowed;  // 1 window, 0 full screen, for this run only
    std::optional<uint32_t> seed;     // fixed seed instead of the clock
    std::filesystem::path record, replay, dumpState, dataDir, saveDir;
    // The player's key written to a file, or taken over from one; nothing else is run.
    std::filesystem::path exportPlayer, importPlayer;
    std::optional<std::string> scoreService; // the score service's address, for this run
    std::optional<std::string> watch;        // a run recording's file or http(s) address
};

struct ParsedCommandLine {
    CommandLine options;
    std::string error; // empty when the line was understood
};

// The arguments after the program's name. Options take their value as the next argument
// or after '='.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

std::string UsageText();
