/*
 * Starts a child process shut off from the rest of the machine, after finding out which
 * confinements the machine allows. Prepare assumes that they are granted, withdraws what a trial
 * clone refuses, gathers the files to bind into the child's view, then runs the whole child in
 * Probe until no stage fails. Start and Probe share Clone, which fills a Plan in the parent and
 * clones; Child then works through the stages in a fixed order and ends in execve, or in _exit for
 * a probe. A failing stage travels back through the report pipe as a ChildFailure, and the grant
 * built by Prepare decides what later children get.
 */
#include "sandbox.h"

#include "exec_files.h"
#include "syscall_filter.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace scoreserver {

namespace {

// The stages a child goes through before its exec, in order; a failure names one.
enum Stage {
    // These values cross the report pipe as plain ints and index kStageNames, so a new stage needs
    // a name at the same place there. kStages stays last, since it sizes that table and bounds the
    // check in DescribeFailure.
    kUserMap,
    kView,
    kOwnProc,
    kDescriptors,
    kFolder,
    kLimits,
    kUser,
    kParent,
    kNoNewPrivileges,
    kFilter,
    kExec,
    kStages
};
constexpr const char* kStageNames[kStages] = {"the user namespace's map",
                                              "the empty view",
                                              "its own /proc",
                                              "its descriptors",
                                              "its working folder",
                                              "a limit",
                                              "its own user",
                                              "dying with the server",
                                              "no new privileges",
                                              "the system call filter",
                                              "starting the program"};

// Indexed by the value of SandboxPart, so the order must match the enum's in the header.
constexpr const char* kPartNames[kSandboxParts] = {
    "own user",          "no new privileges",   "seccomp allow-list", "empty file system view",
    "PID namespace",     "IPC namespace",       "network namespace",  "process limit",
    "clean environment", "dies with the server"};

// The id a child has inside a user namespace of its own: not 0, so that its exec gains no
// capability there.
constexpr std::uint32_t kInsideId = 1;

// Everything the child uses, made before the clone: after it only calls that are safe in
// the child of a threaded process (no allocation, no locks).
struct Plan {
    // Points at the caller's ChildStart. The clone shares no memory with the parent, so the child
    // reads its own copy of it.
    const ChildStart* start = nullptr;
    bool probe = false;
    bool userNamespace = false, view = false, ownProc = false, switchUser = false;
    bool filter = false, noNewPrivileges = false, pidNamespace = false;
    // Written to the child's own /proc/self files. An unprivileged process may write its gid_map
    // only after "deny" has gone into setgroups, which is why that one is written first.
    std::string setgroups, uidMap, gidMap; // userNamespace
    std::string root, procFolder, workFolder;
    std::vector<std::string> folders, files;
    // Here the target is a path below the run's folder on the host, because the binds are made
    // before that folder becomes the root.
    struct Mount {
        std::string source, target;
        unsigned long flags;
    };
    std::vector<Mount> binds;
    uid_t uid = 0;
    gid_t gid = 0;
    // `nothing` stays 0 and 0 and serves both the file size and the core dump limits: the child
    // can write to pipes but cannot make a regular file grow.
    rlimit processes{}, nothing{};
    bool limitProcesses = false;
    int parentFd = -1;
    pid_t parent = 0;
    sock_fprog program{};
};

// Reads errno before anything else, so call it straight after the call that failed. The record is
// far below the size up to which pipe writes are atomic, so the parent gets it whole or not at
// all. _exit skips the exit handlers and stdio buffers copied from the server.
[[noreturn]] void Fail(int report, int stage) {
    ChildFailure failure{stage, errno};
    ssize_t ignored = ::write(report, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

// The text must go in with one write, as the kernel takes an id map in a single write; a short
// write therefore counts as failure and is not continued.
bool WriteAll(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return done;
}

// The root: a small tmpfs on the run's empty folder, holding the folders and empty files the
// read-only binds go onto, then read-only itself; it becomes the root and the old one goes.
bool MakeView(const Plan& p) {
    // Without this, mounts made here could propagate back to the host's mount namespace, and
    // pivot_root refuses a root whose mounts are shared.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount("tmpfs", p.root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,nr_inodes=1024,mode=0755") != 0)
        return false;
    // Each mkdir makes one level, so the list has to name parents before their children. A folder
    // that already exists is fine.
    for (const auto& folder : p.folders)
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    // A file can be bound only onto an existing file, so an empty one is made as its mount point.
    for (const auto& file : p.files) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ::close(fd);
    }
    // Two calls for each path: the first bind ignores the read-only flag, and only the remount
    // applies it.
    for (const auto& bind : p.binds)
        if (::mount(bind.source.c_str(), bind.target.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, bind.target.c_str(), nullptr, bind.flags, nullptr) != 0)
            return false;
    return true;
}

// Kept apart from MakeView because /proc has to be mounted in between, while its host path still
// resolves. The remount comes first here and ends all creation of mount points; with MS_BIND it
// changes the flags of this mount alone.
bool EnterView(const Plan& p) {
    if (::mount(nullptr, p.root.c_str(), nullptr,
                MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
        return false;
    // With "." for both arguments the old root ends up stacked on the new one at the same place,
    // so no folder is needed to hold it. The unmount of "." then takes the old root off; this
    // works only from inside the new root, hence the chdir.
    if (::chdir(p.root.c_str()) != 0 || syscall(SYS_pivot_root, ".", ".") != 0 ||
        ::umount2(".", MNT_DETACH) != 0)
        return false;
    return true;
}

// Its own processes only (subset=pid hides the kernel's files), where the kernel knows the
// options.
bool MountOwnProc(const Plan& p) {
    unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_RDONLY;
    // A kernel that does not know the options fails the first mount, and the second goes without
    // them. Either way the mount shows the PID namespace of the process that mounts it, here the
    // child's own.
    return ::mount("proc", p.procFolder.c_str(), "proc", flags, "subset=pid,hidepid=invisible") ==
               0 ||
           ::mount("proc", p.procFolder.c_str(), "proc", flags, nullptr) == 0;
}

bool DropCapabilities() {
    // A pid of 0 means the caller. Version 3 splits the capability sets into two 32-bit halves,
    // hence two entries; zeroes empty the effective, permitted and inheritable sets.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return syscall(SYS_capset, &header, data) == 0;
}

// A process descriptor becomes readable when its process ends, so a poll without waiting that
// returns 0 means the server still runs. The getppid fallback works only without a PID namespace:
// inside one, a parent outside it reads as 0.
bool ParentAlive(const Plan& p) {
    if (p.parentFd >= 0) {
        pollfd gone{p.parentFd, POLLIN, 0};
        return ::poll(&gone, 1, 0) == 0;
    }
    return getppid() == p.parent;
}

// The order of the steps matters. The id maps come first because they give the rights for the
// mounts; the mounts come before the user is switched or the capabilities are dropped, as both
// give those rights up. Groups change before the uid for the same reason. Nothing here may
// allocate or take a lock, since another server thread may have held one at the clone.
[[noreturn]] void Child(const Plan& p) {
    const ChildStart& s = *p.start;
    // The server blocks its stop signals in every thread and ignores SIGPIPE; the child
    // starts with neither.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    // Handlers are reset by exec anyway, but ignored signals stay ignored across it, so each is
    // set back here. SIGKILL and SIGSTOP refuse the call, which does no harm.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    // A group of its own, so that whatever it starts is killed with it.
    setpgid(0, 0);
    if (p.userNamespace &&
        (!WriteAll("/proc/self/setgroups", p.setgroups) ||
         !WriteAll("/proc/self/gid_map", p.gidMap) || !WriteAll("/proc/self/uid_map", p.uidMap)))
        Fail(s.report, kUserMap);
    // A failure of EnterView is reported as kView too, although it comes after kOwnProc.
    if (p.view) {
        if (!MakeView(p)) Fail(s.report, kView);
        if (p.ownProc && !MountOwnProc(p)) Fail(s.report, kOwnProc);
        if (!EnterView(p)) Fail(s.report, kView);
    }
    if (dup2(s.input, 0) < 0 || dup2(s.output, 1) < 0 || dup2(s.error, 2) < 0)
        Fail(s.report, kDescriptors);
    // With a view the root has changed by now, so the path is one inside the view; without it the
    // run's own folder on the host is used.
    if (::chdir(p.view ? p.workFolder.c_str() : s.folder.c_str()) != 0) Fail(s.report, kFolder);
    if (setrlimit(RLIMIT_CPU, &s.cpu) != 0 || setrlimit(RLIMIT_FSIZE, &p.nothing) != 0 ||
        setrlimit(RLIMIT_CORE, &p.nothing) != 0 || setrlimit(RLIMIT_NOFILE, &s.files) != 0 ||
        (s.limitMemory && setrlimit(RLIMIT_AS, &s.memory) != 0) ||
        (p.limitProcesses && setrlimit(RLIMIT_NPROC, &p.processes) != 0))
        Fail(s.report, kLimits);
    // The system calls themselves: the C library's setresuid would wait for the server's
    // other threads, which the child does not have.
    if (p.switchUser && (syscall(SYS_setgroups, 0, nullptr) != 0 ||
                         syscall(SYS_setresgid, p.gid, p.gid, p.gid) != 0 ||
                         syscall(SYS_setresuid, p.uid, p.uid, p.uid) != 0 || getuid() != p.uid ||
                         getgid() != p.gid))
        Fail(s.report, kUser);
    // Entering a user namespace gives the child full capabilities inside it, which the mounts
    // needed. As root no such call is needed: leaving uid 0 for another in all three ids clears
    // them.
    if (p.userNamespace && !DropCapabilities()) Fail(s.report, kUser);
    // Set after the user changed (a change of credentials clears it), then checked: a server
    // that died before it was set would never send it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(s.report, kParent);
    // Leaves without a report, as the server that would read it is taken to be gone.
    if (!ParentAlive(p)) _exit(127);
    // Must precede the filter: without it the kernel accepts a filter only from a process with
    // CAP_SYS_ADMIN, which a child that has dropped its capabilities or changed its user lacks.
    if (p.noNewPrivileges && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        Fail(s.report, kNoNewPrivileges);
    // Every other descriptor closes on exec (the report pipe too, which tells the parent
    // that exec went through).
    if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        rlimit open{};
        getrlimit(RLIMIT_NOFILE, &open);
        for (int fd = 3; fd < static_cast<int>(open.rlim_cur) && fd < 65536; ++fd)
            if (fd != s.report) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Installed last, because from here on every call of the child is judged by the filter,
    // including execve and the write in Fail. The setup calls above need no place in the
    // allow-list.
    if (p.filter && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &p.program) != 0)
        Fail(s.report, kFilter);
    if (p.probe) _exit(0);
    // Returns only on failure. On success the close-on-exec report pipe shuts, and the parent
    // reads end of file instead of a ChildFailure.
    execve(s.argv[0], s.argv.data(), s.envp.data());
    Fail(s.report, kExec);
}

// The flags of a read-only remount of a bind of `source`: a mount namespace made by an
// unprivileged user may not drop the flags the source's mount has (nosuid, nodev...).
unsigned long ReadOnlyFlags(const std::string& source) {
    // For a source mounted noexec and relatime the result is these five flags plus MS_NOEXEC and
    // MS_RELATIME. If statvfs fails, the base flags are returned, and a remount the kernel then
    // refuses shows up as a kView failure in Probe.
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV;
    struct statvfs info {};
    if (statvfs(source.c_str(), &info) != 0) return flags;
    if (info.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
    if (info.f_flag & ST_NOATIME) flags |= MS_NOATIME;
    if (info.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
    if (info.f_flag & ST_RELATIME) flags |= MS_RELATIME;
    return flags;
}

// A bare child in namespaces of the given kinds: whether the system allows them.
int TryNamespaces(int flags) {
    pid_t pid =
        static_cast<pid_t>(syscall(SYS_clone, flags | SIGCHLD, nullptr, nullptr, nullptr, 0));
    if (pid == 0) _exit(0);
    if (pid < 0) return errno;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD;
}

// Both tables are asked, because one number serves a child as its uid and its gid.
bool IdTaken(std::uint32_t id) {
    return getpwuid(static_cast<uid_t>(id)) != nullptr ||
           getgrgid(static_cast<gid_t>(id)) != nullptr;
}

int NamespaceFlag(SandboxPart part) {
    switch (part) {
    case SandboxPart::EmptyView:
        return CLONE_NEWNS;
    case SandboxPart::PidNamespace:
        return CLONE_NEWPID;
    case SandboxPart::IpcNamespace:
        return CLONE_NEWIPC;
    case SandboxPart::NetworkNamespace:
        return CLONE_NEWNET;
    default:
        return 0;
    }
}

constexpr SandboxPart kNamespaced[] = {SandboxPart::EmptyView, SandboxPart::PidNamespace,
                                       SandboxPart::IpcNamespace, SandboxPart::NetworkNamespace};

// The sanitizers' options go on to a sanitized verifier, LeakSanitizer off: its tracer
// needs ptrace, which the filter and the PID namespace forbid.
void AddSanitizerOptions(std::vector<std::string>& environment) {
    // With ASAN_OPTIONS set to "abort_on_error=1" the child gets
    // "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0". Ours goes last so that it overrides an
    // earlier detect_leaks. Unset and in a plain build, nothing is added.
    const char* asan = std::getenv("ASAN_OPTIONS");
    if (asan || kSanitizedBuild)
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                              (asan && *asan ? ":" : "") + "detect_leaks=0");
    for (const char* name : {"UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
}

} // namespace

std::string_view SandboxPartName(SandboxPart part) {
    return kPartNames[static_cast<int>(part)];
}

std::string DescribeFailure(const ChildFailure& failure) {
    // The stage arrives as a raw int from a pipe, so it is checked before it indexes the table.
    const char* stage = failure.stage >= 0 && failure.stage < kStages ? kStageNames[failure.stage]
                                                                      : "an unknown stage";
    return std::string(stage) + ": " + std::strerror(failure.error);
}

std::string SandboxGrant::Describe() const {
    // The local `granted` hides the member of that name, hence `this->` below. A result may read
    // "own user, process limit (8 tasks); NOT granted: IPC namespace (left out)".
    std::string granted, line;
    for (int i = 0; i < kSandboxParts; ++i) {
        auto at = static_cast<std::size_t>(i);
        if (!this->granted[at]) continue;
        granted += (granted.empty() ? "" : ", ") + std::string(kPartNames[i]);
        if (!detail[at].empty()) granted += " (" + detail[at] + ")";
    }
    line = granted.empty() ? "nothing granted" : granted;
    if (!refused.empty()) {
        line += "; NOT granted: ";
        for (std::size_t i = 0; i < refused.size(); ++i) line += (i ? "; " : "") + refused[i];
    }
    return line;
}

Sandbox::Sandbox() {
    // These parts need no probe of namespaces, ids or a filter, so a Sandbox made without Prepare
    // has them as well. Prepare can still withdraw no new privileges.
    grant_.Set(SandboxPart::CleanEnvironment, true);
    grant_.Set(SandboxPart::DiesWithParent, true);
    grant_.Set(SandboxPart::NoNewPrivileges, true);
}

Sandbox Sandbox::Prepare(const SandboxSettings& settings) {
    Sandbox sandbox;
    SandboxGrant& grant = sandbox.grant_;
    // Acts only on a part still granted, so a part is listed once, with the first reason given.
    // Later steps can refuse dependent parts without checking whether they are already gone.
    auto refuse = [&](SandboxPart part, const std::string& why) {
        if (!grant.Has(part)) return;
        grant.Set(part, false);
        grant.refused.push_back(std::string(SandboxPartName(part)) + " (" + why + ")");
    };
    sandbox.root_ = geteuid() == 0;
    sandbox.uid_ = geteuid();
    sandbox.gid_ = getegid();
    sandbox.processes_ = settings.processes;
    for (SandboxPart part : {SandboxPart::User, SandboxPart::SyscallFilter, SandboxPart::EmptyView,
                             SandboxPart::PidNamespace, SandboxPart::IpcNamespace,
                             SandboxPart::NetworkNamespace, SandboxPart::ProcessLimit})
        grant.Set(part, true);

    // Has to follow the loop that grants the parts, since refuse passes over a part that is not
    // granted.
    for (SandboxPart part : settings.without) refuse(part, "left out");

    ExecFiles exec = FindExecFiles(settings.program);
    sandbox.libraryFolders_ = exec.libraryFolders;
    // A filter that cannot be built costs this one part and does not stop the server.
    if (grant.Has(SandboxPart::SyscallFilter)) try {
            sandbox.filter_ = VerifierSyscallFilter();
        } catch (const std::exception& error) {
            refuse(SandboxPart::SyscallFilter, error.what());
        }

    // Its user: as root, ids no account has, one per slot; otherwise a user namespace of
    // its own, in which the other namespaces are made.
    if (!grant.Has(SandboxPart::User)) {
        // Left out: the server's own user.
    } else if (sandbox.root_) {
        // With slots = 4, firstId = 2147000000 and 2147000001 taken, ids_ becomes 2147000000,
        // 2147000002, 2147000003 and 2147000004. The search gives up after 4096 candidates, and
        // then the whole part is refused, even if some were free.
        for (std::uint32_t id = settings.firstId;
             static_cast<int>(sandbox.ids_.size()) < settings.slots && id < settings.firstId + 4096;
             ++id)
            if (!IdTaken(id)) sandbox.ids_.push_back(id);
        if (static_cast<int>(sandbox.ids_.size()) < settings.slots)
            refuse(SandboxPart::User, "no free ids from " + std::to_string(settings.firstId));
    } else if (int error = TryNamespaces(CLONE_NEWUSER)) {
        refuse(SandboxPart::User, std::string("no user namespace: ") + std::strerror(error));
    }
    const bool userNamespace = !sandbox.root_ && grant.Has(SandboxPart::User);
    // The kernel counts RLIMIT_NPROC per user, so under the server's own user its other tasks
    // would use up the child's allowance.
    if (!grant.Has(SandboxPart::User)) refuse(SandboxPart::ProcessLimit, "no user of its own");
    for (SandboxPart part : kNamespaced) {
        if (!grant.Has(part)) continue;
        if (!sandbox.root_ && !userNamespace) {
            refuse(part, "unprivileged without a user namespace");
            continue;
        }
        // Each kind is tried alone, so one that is forbidden does not cost the others. Without
        // root the right to make it comes from a new user namespace, which is therefore added to
        // the trial.
        if (int error = TryNamespaces(NamespaceFlag(part) | (userNamespace ? CLONE_NEWUSER : 0)))
            refuse(part, (part == SandboxPart::EmptyView ? "no mount namespace: " : "") +
                             std::string(std::strerror(error)));
    }
    // Its parent's death is checked through a descriptor of the server's process: a child
    // in a PID namespace of its own cannot see its parent.
    int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    if (self < 0)
        refuse(SandboxPart::PidNamespace, "no process descriptors to check the parent by");
    else
        ::close(self);

    // The view: the program's files and the folders asked for, at their own paths.
    std::set<std::string> folders;
    // For /usr/lib/x.so it adds /usr and then /usr/lib, leaving out the root and the last
    // component. The set drops repeats, and the order, parents first, is what the mkdir loop in
    // MakeView relies on.
    auto addParents = [&](const std::filesystem::path& path) {
        std::filesystem::path at;
        for (auto part = path.begin(); part != path.end(); ++part) {
            if (std::next(part) == path.end()) break;
            at /= *part;
            if (at != "/" && folders.insert(at.string()).second)
                sandbox.folders_.push_back(at.string());
        }
    };
    for (const auto& file : exec.files) {
        addParents(file);
        sandbox.binds_.push_back({file, file, false, ReadOnlyFlags(file)});
    }
    // A path that does not exist is skipped without a word in the grant. A folder is added to the
    // folders to make, as its own mount point; a file gets an empty one from Clone.
    for (const auto& path : settings.readOnly) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        addParents(path);
        bool folder = std::filesystem::is_directory(path, ec);
        if (folder && folders.insert(path).second) sandbox.folders_.push_back(path);
        sandbox.binds_.push_back({path, path, folder, ReadOnlyFlags(path)});
    }
    sandbox.workFolder_ = std::filesystem::path(settings.program).parent_path().string();
    // Without a PID namespace of its own, a fresh /proc would show the server's processes.
    sandbox.ownProc_ = settings.ownProc && grant.Has(SandboxPart::PidNamespace);
    if (settings.ownProc && !sandbox.ownProc_)
        grant.refused.push_back("its own /proc (no PID namespace of its own)");

    // Then the whole child up to its exec: a stage that fails leaves its part out.
    for (int attempt = 0;; ++attempt) {
        // Each round drops what the failed stage needs and runs the child again, since a later
        // stage may fail in turn. The cap ends the loop if a stage goes on failing: the eleventh
        // failed probe throws.
        auto failure = sandbox.Probe();
        if (!failure) break;
        std::string why = DescribeFailure(*failure);
        if (attempt == kSandboxParts)
            throw std::runtime_error("the verifier's child cannot start: " + why);
        switch (failure->stage) {
        case kUser:
            if (sandbox.root_) {
                refuse(SandboxPart::User, why);
                refuse(SandboxPart::ProcessLimit, why);
                break;
            }
            [[fallthrough]]; // in a user namespace, as its map failing
        // An unprivileged server can make the other namespaces only inside a user namespace, so
        // they go with it, and the process limit goes with the user.
        case kUserMap:
            refuse(SandboxPart::User, why);
            for (SandboxPart part : kNamespaced) refuse(part, "no user namespace");
            refuse(SandboxPart::ProcessLimit, "no user of its own");
            break;
        case kView:
            // Its own /proc is mounted inside the view, so it cannot outlast it.
            refuse(SandboxPart::EmptyView, why);
            sandbox.ownProc_ = false;
            break;
        case kOwnProc:
            sandbox.ownProc_ = false;
            grant.refused.push_back("its own /proc (" + why + ")");
            break;
        case kNoNewPrivileges:
            refuse(SandboxPart::NoNewPrivileges, why);
            refuse(SandboxPart::SyscallFilter, "it needs no new privileges");
            break;
        case kFilter:
            refuse(SandboxPart::SyscallFilter, why);
            break;
        default:
            // Its descriptors, its folder, its limits, its parent's death: never left out.
            throw std::runtime_error("the verifier's child cannot start: " + why);
        }
    }
    if (grant.Has(SandboxPart::User))
        grant.detail[static_cast<int>(SandboxPart::User)] =
            sandbox.root_
                ? "uid and gid " + std::to_string(sandbox.ids_.front()) +
                      (sandbox.ids_.size() > 1 ? " to " + std::to_string(sandbox.ids_.back())
                                               : std::string()) +
                      ", no supplementary groups"
                : "a user namespace, uid " + std::to_string(kInsideId) + " in it, no capabilities";
    if (grant.Has(SandboxPart::ProcessLimit))
        grant.detail[static_cast<int>(SandboxPart::ProcessLimit)] =
            std::to_string(settings.processes) + " tasks";
    if (grant.Has(SandboxPart::EmptyView))
        grant.detail[static_cast<int>(SandboxPart::EmptyView)] =
            std::to_string(sandbox.binds_.size()) + " paths bound read-only" +
            (sandbox.ownProc_ ? ", its own /proc" : "");
    return sandbox;
}

// Runs the real child code with throwaway inputs and stops it just before exec. Nothing returned
// means that no stage reported a failure. It throws when the clone itself fails, as no single part
// can then be blamed.
std::optional<ChildFailure> Sandbox::Probe() const {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    char pattern[] = "/tmp/korvanta-probe-XXXXXX";
    const char* folder = mkdtemp(pattern);
    ChildStart start;
    // This path is not executed: Child exits before execve when probing.
    char program[] = "/nonexistent";
    start.argv = {program, nullptr};
    start.envp = {nullptr};
    start.input = start.output = start.error = null;
    start.report = fds[1];
    start.folder = folder ? folder : "/";
    start.cpu = {5, 6};
    start.files = {64, 64};
    pid_t pid = Clone(start, 0, true);
    // Saved at once, because the closes below may change errno before it is reported.
    int cloneError = errno;
    ::close(fds[1]);
    ChildFailure failure{-1, 0};
    ssize_t got = -1;
    if (pid > 0) {
        // Waits until the child reports or its end of the pipe closes. The parent's write end must
        // be closed by then, or a child that succeeds would leave this read waiting for ever.
        while ((got = ::read(fds[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
        }
        waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    if (null >= 0) ::close(null);
    // The tmpfs was mounted in the child's own mount namespace, so on the host the folder is still
    // empty and can be removed.
    if (folder) ::rmdir(folder);
    if (pid < 0)
        throw std::runtime_error(std::string("the verifier's child cannot start: ") +
                                 std::strerror(cloneError));
    if (got != sizeof failure) return std::nullopt;
    return failure;
}

// Returns strings only; the caller has to put them into ChildStart's envp, which Child hands to
// execve. Library folders /opt/a and /opt/b give "LD_LIBRARY_PATH=/opt/a:/opt/b".
std::vector<std::string> Sandbox::Environment() const {
    std::vector<std::string> environment = {"LC_ALL=C"};
    if (!libraryFolders_.empty()) {
        std::string path = "LD_LIBRARY_PATH=";
        for (std::size_t i = 0; i < libraryFolders_.size(); ++i)
            path += (i ? ":" : "") + libraryFolders_[i];
        environment.push_back(path);
    }
    AddSanitizerOptions(environment);
    return environment;
}

pid_t Sandbox::Start(const ChildStart& start, int slot) const {
    return Clone(start, slot, false);
}

// Does all the allocating before the clone, so that the child has none to do. Only the parent
// returns from here, since Child does not return.
pid_t Sandbox::Clone(const ChildStart& start, int slot, bool probe) const {
    Plan p;
    p.start = &start;
    p.probe = probe;
    p.userNamespace = !root_ && grant_.Has(SandboxPart::User);
    p.view = grant_.Has(SandboxPart::EmptyView);
    p.ownProc = p.view && ownProc_;
    p.switchUser = root_ && grant_.Has(SandboxPart::User) && !ids_.empty();
    p.filter = grant_.Has(SandboxPart::SyscallFilter) && !filter_.empty();
    p.noNewPrivileges = grant_.Has(SandboxPart::NoNewPrivileges);
    p.pidNamespace = grant_.Has(SandboxPart::PidNamespace);
    int flags = SIGCHLD;
    if (p.userNamespace) flags |= CLONE_NEWUSER;
    for (SandboxPart part : kNamespaced)
        if (grant_.Has(part)) flags |= NamespaceFlag(part);
    if (p.userNamespace) {
        p.setgroups = "deny";
        // The fields are the id inside, the id outside and how many ids are mapped: a server with
        // uid 1000 writes "1 1000 1".
        p.uidMap = std::to_string(kInsideId) + " " + std::to_string(uid_) + " 1\n";
        p.gidMap = std::to_string(kInsideId) + " " + std::to_string(gid_) + " 1\n";
    }
    if (p.switchUser) {
        // Children running at once need different slots: two with the same slot would share a uid,
        // and so a process count and the right to signal each other.
        std::uint32_t id = ids_[static_cast<std::size_t>(slot) % ids_.size()];
        p.uid = static_cast<uid_t>(id);
        p.gid = static_cast<gid_t>(id);
    }
    if (p.view) {
        p.root = start.folder;
        // Plain joining works because the listed folders begin with a slash: "/tmp/run" and "/usr"
        // make "/tmp/run/usr".
        for (const auto& folder : folders_) p.folders.push_back(p.root + folder);
        for (const auto& bind : binds_) {
            p.binds.push_back({bind.source, p.root + bind.target, bind.flags});
            if (!bind.folder) p.files.push_back(p.root + bind.target);
        }
        if (p.ownProc) {
            p.procFolder = p.root + "/proc";
            p.folders.push_back(p.procFolder);
        }
        p.workFolder = workFolder_;
    }
    p.limitProcesses = grant_.Has(SandboxPart::ProcessLimit);
    p.processes = {static_cast<rlim_t>(processes_), static_cast<rlim_t>(processes_)};
    p.nothing = {0, 0};
    p.parent = getpid();
    // Opened in the parent, where its pid has a meaning; the child inherits the descriptor and can
    // poll it even from a PID namespace of its own.
    p.parentFd = static_cast<int>(syscall(SYS_pidfd_open, p.parent, 0));
    if (p.parentFd >= 0) fcntl(p.parentFd, F_SETFD, FD_CLOEXEC);
    // The struct wants a pointer to non-const, but the kernel only reads the filter. It points
    // into filter_, so the Sandbox must not change while this runs.
    p.program = {static_cast<unsigned short>(filter_.size()),
                 const_cast<sock_filter*>(filter_.data())};
    pid_t pid = static_cast<pid_t>(syscall(SYS_clone, flags, nullptr, nullptr, nullptr, 0));
    if (pid == 0) Child(p);
    // Kept across the close, so that a caller of Start that gets -1 sees the error of the clone.
    int error = errno;
    if (p.parentFd >= 0) ::close(p.parentFd);
    errno = error;
    return pid;
}

} // namespace scoreserver
