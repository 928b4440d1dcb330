/*
 * Starts a program through the Sandbox, feeds it a prepared memory file, and collects its output
 * until it exits or has to be killed. RunLimited first builds everything the child needs, then
 * reads the report pipe to learn whether the program started, and then polls both output pipes
 * together with the process itself. Whichever limit is hit first decides the outcome, and the loop
 * still runs on until the process is gone. Only then is the child reaped and its status and usage
 * read.
 */
#include "child_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

// The input as a sealed memory file: the child reads it from the start, and can neither
// change nor grow it.
int InputFile(std::string_view input) {
    // Sealing has to be allowed at creation; without that flag F_ADD_SEALS fails.
    int fd = static_cast<int>(memfd_create("korvanta-input", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd < 0) return -1;
    std::size_t written = 0;
    while (written < input.size()) {
        ssize_t n = ::write(fd, input.data() + written, input.size() - written);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    // The seals can only go on once the content is written, and F_SEAL_SEAL fixes the set of seals
    // itself. The rewind is needed because writing left the file offset at the end, where a reader
    // would find nothing.
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keeps the other flags. Each end of a pipe has its own flags, so making the read end non-blocking
// leaves the child's writes blocking.
void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there; false at the end of the stream.
bool Drain(int fd, std::string& into, std::size_t keep, bool& over) {
    // Reads on past `keep` and drops the rest, so a child is not left blocked on a full pipe. With
    // keep 4096 and 4000 bytes held, a read of 200 adds 96 and sets `over`. True means more may
    // come (nothing there now, or interrupted); a read error other than these counts as the end.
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

// Owns both ends of a pipe, with -1 for an end that is closed or was never opened, so closing
// twice does nothing. Copies are ruled out because two owners would close the same descriptor.
// Both ends are close-on-exec.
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

ChildOutcome RunLimited(const std::vector<std::string>& args, std::string_view input,
                        const std::filesystem::path& folder, const ChildLimits& limits,
                        const Sandbox& sandbox, int slot, const std::atomic<bool>& stop) {
    ChildOutcome outcome;
    // Early returns leave `end` at its default, NotStarted, with the reason in `error`.
    if (args.empty() || args[0].empty() || args[0][0] != '/') {
        outcome.error = "the program must be named by an absolute path";
        return outcome;
    }
    // Everything the child needs is made here, before it is started.
    std::vector<std::string> argStore = args, envStore = sandbox.Environment();
    ChildStart start;
    // The argv and envp pointers point into argStore and envStore, so these must stay unchanged
    // until the child has been started.
    for (auto& arg : argStore) start.argv.push_back(arg.data());
    start.argv.push_back(nullptr);
    for (auto& variable : envStore) start.envp.push_back(variable.data());
    start.envp.push_back(nullptr);
    start.folder = folder.string();
    // SIGKILL at the limit: the first process of a PID namespace ignores SIGXCPU.
    start.cpu = {static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds)};
    // Soft and hard limit are the same, so there is no room to raise the soft one. A memoryBytes
    // of 0 turns the limit off through limitMemory.
    start.memory = {limits.memoryBytes, limits.memoryBytes};
    start.limitMemory = limits.memoryBytes > 0;
    start.files = {256, 256};

    Pipe output, error, report;
    int in = InputFile(input);
    if (!output.Ok() || !error.Ok() || !report.Ok() || in < 0) {
        if (in >= 0) ::close(in);
        outcome.error = std::string("no pipes or memory file: ") + std::strerror(errno);
        return outcome;
    }
    start.input = in;
    start.output = output.Write();
    start.error = error.Write();
    start.report = report.Write();
    auto started = Clock::now();
    pid_t pid = sandbox.Start(start, slot);
    // Saved at once, because the close calls that follow may overwrite errno.
    int startError = errno;
    ::close(in);
    // The parent must give up its write ends: a pipe reports its end only when no writer is left,
    // and the blocking read of the report below would otherwise never return for a program that
    // started well.
    output.CloseWrite();
    error.CloseWrite();
    report.CloseWrite();
    if (pid < 0) {
        outcome.error = std::string("cannot start a child: ") + std::strerror(startError);
        return outcome;
    }
    ChildFailure failure{};
    ssize_t got;
    while ((got = ::read(report.Read(), &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    // A complete ChildFailure means that the program never ran, so the child is reaped here and
    // `end` stays NotStarted. A started program yields no bytes, since exec closes the report
    // pipe.
    if (got == sizeof failure) {
        waitpid(pid, nullptr, 0);
        outcome.error = DescribeFailure(failure);
        return outcome;
    }

    // A process descriptor becomes readable when the process exits, so one poll can wait for
    // output and exit alike. It is negative where the kernel lacks the call.
    int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    SetNonBlocking(output.Read());
    SetNonBlocking(error.Read());
    // Counted from before the start, so the time spent setting up the child is part of the wall
    // time.
    auto deadline = started + std::chrono::seconds(limits.wallSeconds);
    bool outOpen = true, errOpen = true, killed = false, tooMuch = false, errorOver = false;
    outcome.end = ChildOutcome::End::Exited;
    // The first reason wins: later calls neither kill again nor change `end`. Both the process
    // group and the process itself are signalled, which covers a child that does not lead a group
    // of its own.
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
            // WNOWAIT leaves the child unreaped, so that wait4 below can still collect its status
            // and usage. With WNOHANG the call also succeeds when nothing has exited, and si_pid
            // is then still 0.
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                break;
        }
        // poll skips negative descriptors. A stream that has ended is passed as -1, because its
        // hang-up would otherwise be reported at once every time and the loop would spin.
        pollfd watched[3] = {{outOpen ? output.Read() : -1, POLLIN, 0},
                             {errOpen ? error.Read() : -1, POLLIN, 0},
                             {exited, POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The wait is capped so that `stop` is noticed soon: with 2500 ms left it is 100 ms, or 5
        // ms without a process descriptor; with 30 ms left it is 30 or 5. Past the deadline it is
        // 0.
        int wait = static_cast<int>(std::clamp<long long>(left.count(), 0, exited < 0 ? 5 : 100));
        ::poll(watched, 3, wait);
        // A closed pipe with no data left may report POLLHUP without POLLIN, so both lead to a
        // read, which then finds the end.
        if (outOpen && (watched[0].revents & (POLLIN | POLLHUP))) {
            outOpen = Drain(output.Read(), outcome.output, limits.outputBytes, tooMuch);
            if (tooMuch) end(ChildOutcome::End::TooMuchOutput);
        }
        if (errOpen && (watched[1].revents & (POLLIN | POLLHUP)))
            errOpen = Drain(error.Read(), outcome.error, limits.errorBytes, errorOver);
        // Tested before `stop` and the deadline, so a child seen to have exited is not put down as
        // stopped or timed out.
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
    // Reaping comes after the group kill: until it is reaped the child keeps its pid, so that
    // number cannot have passed to an unrelated process.
    while (wait4(pid, &status, 0, &used) < 0 && errno == EINTR) {
    }
    if (exited >= 0) ::close(exited);
    outcome.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    // User and system time together: 1 s 700000 us and 0 s 500000 us give 1 + 1.2 = 2.2 seconds.
    outcome.cpuSeconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    outcome.peakKiB = used.ru_maxrss;
    // The last drain can find the excess after the child has already exited by itself; that still
    // counts as too much output.
    if (outcome.end == ChildOutcome::End::Exited && tooMuch)
        outcome.end = ChildOutcome::End::TooMuchOutput;
    // Only a child that was not killed above is judged by its status. Exit status 3 gives code 3,
    // while a SIGKILL from the CPU limit shows up as Signalled with signal 9.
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
