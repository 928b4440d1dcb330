// What confines a verifier's child beyond its limits: a user of its own, no new privileges, a
// seccomp allow-list of the calls a replay makes, an empty read-only view of the file system
// holding only what its exec needs, namespaces of its own (processes, IPC, network), a
// process limit, a clean environment, and death with the server. Each part is probed once at
// start; what the machine does not grant (a unit's RestrictNamespaces, a kernel without user
// namespaces) is left out, and Describe says so.
#pragma once

#include <linux/filter.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

// Whether this program was built with AddressSanitizer, its verifier then being so too: the
// sandbox makes room for what the sanitizer does at start.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

enum class SandboxPart {
    User,             // as root: a uid and gid no account has, no supplementary groups; else
                      // a user namespace of its own, without capabilities
    NoNewPrivileges,  // PR_SET_NO_NEW_PRIVS
    SyscallFilter,    // the seccomp allow-list (syscall_filter.h)
    EmptyView,        // a mount namespace whose root is an empty read-only folder
    PidNamespace,     // it sees no other process, and what it starts dies with it
    IpcNamespace,     // no shared memory or queues of the host's
    NetworkNamespace, // no network, no abstract Unix socket of the host's
    ProcessLimit,     // RLIMIT_NPROC over a user of its own
    CleanEnvironment, // a few variables of ours, nothing of the server's
    DiesWithParent,   // PR_SET_PDEATHSIG, checked after it is set
};
inline constexpr int kSandboxParts = 10;

std::string_view SandboxPartName(SandboxPart part);

struct SandboxGrant {
    std::array<bool, kSandboxParts> granted{};
    std::array<std::string, kSandboxParts> detail; // said after a part granted
    std::vector<std::string> refused;              // each part not granted, with the reason
    bool Has(SandboxPart part) const { return granted[static_cast<int>(part)]; }
    void Set(SandboxPart part, bool on) { granted[static_cast<int>(part)] = on; }
    // One line: the parts granted, then "NOT granted: ..." with the reasons.
    std::string Describe() const;
};

struct SandboxSettings {
    std::string program; // an absolute path
    // Further files or folders it reads, bound read-only where they are.
    std::vector<std::string> readOnly;
    // As root: the first uid (and gid) tried for the children, each taking one no account has.
    std::uint32_t firstId = 2'147'000'000;
    int slots = 1;     // children at once, each with a user of its own
    int processes = 8; // tasks a child may have, its threads counted
    // Its own /proc, showing its own PID namespace alone: sanitized programs read
    // /proc/self/maps at start. Only ever with a PID namespace of its own.
    bool ownProc = false;
    // Parts left out as if the machine did not grant them (to show what the rest holds).
    std::vector<SandboxPart> without;
};

// A child that could not get as far as its exec: the stage and the errno.
struct ChildFailure {
    int stage = 0;
    int error = 0;
};
std::string DescribeFailure(const ChildFailure& failure);

// What one child is started with; the descriptors are the parent's, closed on exec.
struct ChildStart {
    std::vector<char*> argv, envp; // argv[0] an absolute path
    int input = -1, output = -1, error = -1;
    int report = -1; // a ChildFailure is written here when the child cannot get to its exec
    // An empty folder: the mount point of the view's root, or (without a view) the working folder.
    std::string folder;
    rlimit cpu{}, memory{}, files{};
    bool limitMemory = false;
};

class Sandbox {
  public:
    // Confines nothing beyond the limits given, its own process group and its parent's death.
    Sandbox();
    // Finds the files the program's exec needs and probes what the machine grants. Throws
    // when the program or a library cannot be found, or the child cannot be started at all.
    static Sandbox Prepare(const SandboxSettings& settings);

    const SandboxGrant& Grant() const { return grant_; }
    // The environment its children get.
    std::vector<std::string> Environment() const;
    // Starts a child confined by what was granted, as slot `slot` (0 .. slots-1): its pid,
    // or -1 with errno set. It writes a ChildFailure to start.report if it cannot go on.
    pid_t Start(const ChildStart& start, int slot) const;

  private:
    struct Bind {
        std::string source, target; // target: where it goes under the view's root
        bool folder = false;
        unsigned long flags = 0; // the read-only remount's, keeping the source's own
    };
    pid_t Clone(const ChildStart& start, int slot, bool probe) const;
    // Runs the child up to its exec: where it failed, if it did.
    std::optional<ChildFailure> Probe() const;

    SandboxGrant grant_;
    bool root_ = false;
    std::vector<std::uint32_t> ids_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::vector<Bind> binds_;
    std::vector<std::string> folders_; // made in the view, parents first
    std::string workFolder_;           // in the view: the program's folder
    std::vector<std::string> libraryFolders_;
    std::vector<sock_filter> filter_;
    int processes_ = 8;
    bool ownProc_ = false;
};

} // namespace scoreserver
