#include "syscall_filter.h"

#include "sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace scoreserver {

namespace {

// Allowed whatever their arguments: they read what the view holds, or touch only the
// process itself.
constexpr int kAllowed[] = {
    // Reading: the loader opens, maps and reads the libraries; the replay reads its input.
    SCMP_SYS(read),
    SCMP_SYS(readv),
    SCMP_SYS(pread64),
    SCMP_SYS(lseek),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(stat),
    SCMP_SYS(lstat),
    SCMP_SYS(statx),
    SCMP_SYS(access),
    SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2),
    SCMP_SYS(readlink),
    SCMP_SYS(readlinkat),
    SCMP_SYS(getcwd),
    SCMP_SYS(getdents64),
    // Memory.
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mprotect),
    SCMP_SYS(mremap),
    SCMP_SYS(brk),
    SCMP_SYS(madvise),
    // Threads of its own, and the C library's start.
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address),
    SCMP_SYS(arch_prctl),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getuid),
    SCMP_SYS(geteuid),
    SCMP_SYS(getgid),
    SCMP_SYS(getegid),
    SCMP_SYS(getrandom),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    // Time.
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(time),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    // Its own start: the filter is loaded just before it.
    SCMP_SYS(execve),
};

// Answered with an error instead of a kill: probes the C library makes and does without.
struct Refusal {
    int call;
    int error;
};
constexpr Refusal kRefused[] = {
    {SCMP_SYS(clone3), ENOSYS}, // threads then come through clone, whose flags can be read
    {SCMP_SYS(ioctl), ENOTTY},  // "is the output a terminal?"
};

constexpr unsigned kWrites = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | 020000000;

struct Filter {
    scmp_filter_ctx ctx;
    ~Filter() { seccomp_release(ctx); }
};

// One comparison of argument `arg`: equal to `value`, or (a mask given) masked to equal it.
scmp_arg_cmp Argument(unsigned arg, scmp_datum_t value) {
    return {arg, SCMP_CMP_EQ, value, 0};
}
scmp_arg_cmp Masked(unsigned arg, scmp_datum_t mask, scmp_datum_t value) {
    return {arg, SCMP_CMP_MASKED_EQ, mask, value};
}

void Add(scmp_filter_ctx ctx, std::uint32_t action, int call, unsigned count = 0,
         const scmp_arg_cmp* args = nullptr) {
    // Not the exact form: a call this architecture does not have (stat on arm64, say) is
    // left out rather than refused.
    int rc = seccomp_rule_add_array(ctx, action, call, count, args);
    if (rc != 0) throw std::runtime_error(std::string("seccomp rule: ") + std::strerror(-rc));
}

} // namespace

std::vector<sock_filter> VerifierSyscallFilter() {
    Filter filter{seccomp_init(SCMP_ACT_KILL_PROCESS)};
    if (!filter.ctx) throw std::runtime_error("libseccomp cannot start a filter");
    scmp_filter_ctx ctx = filter.ctx;
    for (int call : kAllowed) Add(ctx, SCMP_ACT_ALLOW, call);
    for (const auto& refused : kRefused) Add(ctx, SCMP_ACT_ERRNO(refused.error), refused.call);
    if (kSanitizedBuild) {
        // A sanitized verifier (this build's) tells readable memory by writing it to a pipe
        // of its own; it can write nothing else, every file being opened for reading.
        Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(pipe2));
        Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write));
        Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(writev));
    } else {
        // Its standard output and error, nothing else.
        for (int fd : {1, 2}) {
            scmp_arg_cmp to = Argument(0, static_cast<scmp_datum_t>(fd));
            Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, &to);
            Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(writev), 1, &to);
        }
    }
    // Files opened for reading only.
    scmp_arg_cmp readOnly2 = Masked(2, kWrites, 0);
    Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1, &readOnly2);
    scmp_arg_cmp readOnly1 = Masked(1, kWrites, 0);
    Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(open), 1, &readOnly1);
    // Threads, never a process.
    scmp_arg_cmp thread = Masked(0, CLONE_THREAD, CLONE_THREAD);
    Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1, &thread);
    // Its own limits, read or lowered (each hard limit is its soft one: none can be raised).
    scmp_arg_cmp itself = Argument(0, 0);
    Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, &itself);
    Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(getrlimit));
    Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(setrlimit));
    // What libraries ask of prctl at their start: names and the capability bounding set.
    for (int option : {PR_CAPBSET_READ, PR_GET_NAME, PR_SET_NAME, PR_GET_DUMPABLE}) {
        scmp_arg_cmp which = Argument(0, static_cast<scmp_datum_t>(option));
        Add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, &which);
    }

    // The program goes out through a memory file: libseccomp writes it to a descriptor.
    int fd = memfd_create("korvanta-seccomp", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
    int rc = seccomp_export_bpf(ctx, fd);
    off_t size = rc == 0 ? lseek(fd, 0, SEEK_END) : -1;
    std::vector<sock_filter> program;
    if (size > 0 && size % static_cast<off_t>(sizeof(sock_filter)) == 0 &&
        size <= static_cast<off_t>(BPF_MAXINSNS * sizeof(sock_filter))) {
        program.resize(static_cast<std::size_t>(size) / sizeof(sock_filter));
        if (pread(fd, program.data(), static_cast<std::size_t>(size), 0) != size) program.clear();
    }
    ::close(fd);
    if (program.empty())
        throw std::runtime_error("libseccomp could not write the filter" +
                                 (rc ? std::string(": ") + std::strerror(-rc) : std::string()));
    return program;
}

} // namespace scoreserver
