// Runs an outside program (the verifier) in a child process of its own, within limits it
// cannot lift: CPU seconds, address space, wall time (it is killed after it), no file it can
// grow, an empty working folder, only standard input (/dev/null), output and error open, a
// capped standard output, signals and the environment reset, and no network where the
// system lets a process have a network namespace of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scoreserver {

struct ChildLimits {
    int cpuSeconds = 30;
    std::uint64_t memoryBytes = 1024ull * 1024 * 1024; // address space; 0: not limited
    int wallSeconds = 60;
    std::size_t outputBytes = 4096; // standard output; more kills the child
    std::size_t errorBytes = 2048;  // standard error kept (the rest is read and dropped)
};

// How a child is kept off the network: a network namespace of its own (as root, or with
// CAP_SYS_ADMIN), one inside a user namespace of its own (unprivileged, where the kernel
// allows it), or not at all.
enum class NetworkIsolation { None, Namespace, UserNamespace };

// Tries each way in a short-lived child; `why` says what failed when none works.
NetworkIsolation ProbeNetworkIsolation(std::string* why);

struct ChildOutcome {
    enum class End {
        Exited,    // `code` is its exit status
        Signalled, // `signal` ended it (SIGXCPU: its CPU time)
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

// Runs `args` (args[0] an absolute path; no search) in `workFolder`, which should be empty.
// `stop` is watched while it runs.
ChildOutcome RunLimited(const std::vector<std::string>& args,
                        const std::filesystem::path& workFolder, const ChildLimits& limits,
                        NetworkIsolation isolation, const std::atomic<bool>& stop);

} // namespace scoreserver
