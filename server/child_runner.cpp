#include "child_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

// What the child reports through its report pipe when it could not get as far as exec.
struct Failure {
    int stage; // index into kStages
    int error; // errno
};

constexpr const char* kStages[] = {"the network namespace", "the working folder", "a limit",
                                   "starting the program"};

int Unshare(NetworkIsolation isolation) {
    if (isolation == NetworkIsolation::Namespace) return unshare(CLONE_NEWNET);
    if (isolation == NetworkIsolation::UserNamespace) return unshare(CLONE_NEWUSER | CLONE_NEWNET);
    return 0;
}

// Everything the child needs, made before fork: after it, only calls that are safe in the
// child of a threaded process (no allocation, no locks).
struct Prepared {
    std::vector<std::string> argStore, envStore;
    std::vector<char*> argv, envp;
    std::string folder;
    NetworkIsolation isolation = NetworkIsolation::None;
    rlimit cpu{}, memory{}, nothing{}, files{};
    bool limitMemory = false;
    pid_t parent = 0;
};

[[noreturn]] void Fail(int report, int stage) {
    Failure failure{stage, errno};
    ssize_t ignored = ::write(report, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

[[noreturn]] void Child(const Prepared& p, int input, int output, int error, int report) {
    // The server blocks its stop signals in every thread and ignores SIGPIPE; the child
    // starts with neither.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    // A group of its own, so that whatever it starts is killed with it; and it dies with
    // the server.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != p.parent) _exit(127);
    if (Unshare(p.isolation) != 0) Fail(report, 0);
    if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0) Fail(report, 3);
    if (chdir(p.folder.c_str()) != 0) Fail(report, 1);
    if (setrlimit(RLIMIT_CPU, &p.cpu) != 0 || setrlimit(RLIMIT_FSIZE, &p.nothing) != 0 ||
        setrlimit(RLIMIT_CORE, &p.nothing) != 0 || setrlimit(RLIMIT_NOFILE, &p.files) != 0 ||
        (p.limitMemory && setrlimit(RLIMIT_AS, &p.memory) != 0))
        Fail(report, 2);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // Every other descriptor closes on exec (the report pipe too, which tells the parent
    // that exec went through).
    if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        rlimit open{};
        getrlimit(RLIMIT_NOFILE, &open);
        for (int fd = 3; fd < static_cast<int>(open.rlim_cur) && fd < 65536; ++fd)
            if (fd != report) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    execve(p.argv[0], p.argv.data(), p.envp.data());
    Fail(report, 3);
}

// The variables the child gets: a fixed, small environment. The sanitizers' options are
// passed on, for test builds whose verifier is sanitized too.
std::vector<std::string> ChildEnvironment(const std::string& folder) {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + folder, "LC_ALL=C"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    return environment;
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there; false at the end of the stream.
bool Drain(int fd, std::string& into, std::size_t keep, bool& over) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EINTR;
        std::size_t room = keep > into.size() ? keep - into.size() : 0;
        into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) > room) over = true;
    }
}

class Pipe {
  public:
    Pipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return fds_[0] >= 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() {
        if (fds_[0] >= 0) ::close(fds_[0]);
        fds_[0] = -1;
    }
    void CloseWrite() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2];
};

} // namespace

NetworkIsolation ProbeNetworkIsolation(std::string* why) {
    int lastError = 0;
    for (NetworkIsolation isolation :
         {NetworkIsolation::Namespace, NetworkIsolation::UserNamespace}) {
        pid_t pid = fork();
        if (pid == 0) _exit(Unshare(isolation) == 0 ? 0 : errno);
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            if (WEXITSTATUS(status) == 0) return isolation;
            lastError = WEXITSTATUS(status);
        }
    }
    if (why) *why = lastError ? std::strerror(lastError) : "cannot start a child";
    return NetworkIsolation::None;
}

ChildOutcome RunLimited(const std::vector<std::string>& args,
                        const std::filesystem::path& workFolder, const ChildLimits& limits,
                        NetworkIsolation isolation, const std::atomic<bool>& stop) {
    ChildOutcome outcome;
    if (args.empty() || args[0].empty() || args[0][0] != '/') {
        outcome.error = "the program must be named by an absolute path";
        return outcome;
    }
    Prepared p;
    p.argStore = args;
    p.folder = workFolder.string();
    p.envStore = ChildEnvironment(p.folder);
    for (auto& arg : p.argStore) p.argv.push_back(arg.data());
    p.argv.push_back(nullptr);
    for (auto& variable : p.envStore) p.envp.push_back(variable.data());
    p.envp.push_back(nullptr);
    p.isolation = isolation;
    // SIGXCPU at the limit, SIGKILL a second later should it ignore that.
    p.cpu = {static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1};
    p.memory = {limits.memoryBytes, limits.memoryBytes};
    p.limitMemory = limits.memoryBytes > 0;
    p.nothing = {0, 0};
    p.files = {256, 256};
    p.parent = getpid();

    Pipe output, error, report;
    int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!output.Ok() || !error.Ok() || !report.Ok() || input < 0) {
        if (input >= 0) ::close(input);
        outcome.error = std::string("no pipes: ") + std::strerror(errno);
        return outcome;
    }
    auto started = Clock::now();
    pid_t pid = fork();
    if (pid == 0) Child(p, input, output.Write(), error.Write(), report.Write());
    ::close(input);
    output.CloseWrite();
    error.CloseWrite();
    report.CloseWrite();
    if (pid < 0) {
        outcome.error = std::string("cannot fork: ") + std::strerror(errno);
        return outcome;
    }
    Failure failure{};
    ssize_t got;
    while ((got = ::read(report.Read(), &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (got == sizeof failure) {
        waitpid(pid, nullptr, 0);
        outcome.error = std::string(kStages[failure.stage]) + ": " + std::strerror(failure.error);
        return outcome;
    }

    int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    SetNonBlocking(output.Read());
    SetNonBlocking(error.Read());
    auto deadline = started + std::chrono::seconds(limits.wallSeconds);
    bool outOpen = true, errOpen = true, killed = false, tooMuch = false, errorOver = false;
    outcome.end = ChildOutcome::End::Exited;
    auto end = [&](ChildOutcome::End why) {
        if (!killed) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            outcome.end = why;
        }
        killed = true;
    };
    for (;;) {
        if (exited < 0) {
            // No process descriptors (a kernel before 5.3): look every few milliseconds.
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                break;
        }
        pollfd watched[3] = {{outOpen ? output.Read() : -1, POLLIN, 0},
                             {errOpen ? error.Read() : -1, POLLIN, 0},
                             {exited, POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        int wait = static_cast<int>(std::clamp<long long>(left.count(), 0, exited < 0 ? 5 : 100));
        ::poll(watched, 3, wait);
        if (outOpen && (watched[0].revents & (POLLIN | POLLHUP))) {
            outOpen = Drain(output.Read(), outcome.output, limits.outputBytes, tooMuch);
            if (tooMuch) end(ChildOutcome::End::TooMuchOutput);
        }
        if (errOpen && (watched[1].revents & (POLLIN | POLLHUP)))
            errOpen = Drain(error.Read(), outcome.error, limits.errorBytes, errorOver);
        if (exited >= 0 && (watched[2].revents & POLLIN)) break;
        if (stop.load()) end(ChildOutcome::End::Stopped);
        if (Clock::now() >= deadline) end(ChildOutcome::End::WallTime);
    }
    // Gone: what it wrote last, then whatever it left running goes with its group.
    if (outOpen) Drain(output.Read(), outcome.output, limits.outputBytes, tooMuch);
    if (errOpen) Drain(error.Read(), outcome.error, limits.errorBytes, errorOver);
    ::kill(-pid, SIGKILL);
    int status = 0;
    rusage used{};
    while (wait4(pid, &status, 0, &used) < 0 && errno == EINTR) {
    }
    if (exited >= 0) ::close(exited);
    outcome.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    outcome.cpuSeconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    outcome.peakKiB = used.ru_maxrss;
    if (outcome.end == ChildOutcome::End::Exited && tooMuch)
        outcome.end = ChildOutcome::End::TooMuchOutput;
    if (outcome.end == ChildOutcome::End::Exited) {
        if (WIFEXITED(status)) {
            outcome.code = WEXITSTATUS(status);
        } else {
            outcome.end = ChildOutcome::End::Signalled;
            outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
    }
    return outcome;
}

} // namespace scoreserver
