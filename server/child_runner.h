// Runs an outside program (the verifier) in a child process of its own, confined by a
// Sandbox (sandbox.h) and within limits it cannot lift: CPU seconds, address space, wall
// time (it is killed after it), no file it can grow, its input on standard input (a sealed
// memory file), only standard input, output and error open, a capped standard output, and
// signals reset. Whatever it leaves running is killed with it.
#pragma once

#include "sandbox.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

struct ChildLimits {
    int cpuSeconds = 30;
    std::uint64_t memoryBytes = 1024ull * 1024 * 1024; // address space; 0: not limited
    int wallSeconds = 60;
    std::size_t outputBytes = 4096; // standard output; more kills the child
    std::size_t errorBytes = 2048;  // standard error kept (the rest is read and dropped)
};

struct ChildOutcome {
    enum class End {
        Exited,    // `code` is its exit status
        Signalled, // `signal` ended it (SIGKILL at its CPU time, SIGSYS from its filter)
        WallTime,  // killed after the wall time
        TooMuchOutput,
        Stopped,    // killed because the server stops
        NotStarted, // the program could not be run; `error` says why
    };
    End end = End::NotStarted;
    int code = 0;
    int signal = 0;
    std::string output; // standard output, at most outputBytes
    std::string error;  // standard error, at most errorBytes; or why it did not start
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long peakKiB = 0; // resident memory at its highest
};

// Runs `args` (args[0] an absolute path; no search) with `input` on its standard input, as
// the sandbox's slot `slot`. `folder` is an empty folder for the run alone: the root of its
// view, or its working folder where the sandbox has no view. `stop` is watched while it runs.
ChildOutcome RunLimited(const std::vector<std::string>& args, std::string_view input,
                        const std::filesystem::path& folder, const ChildLimits& limits,
                        const Sandbox& sandbox, int slot, const std::atomic<bool>& stop);

} // namespace scoreserver
