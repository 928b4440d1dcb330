/*
 * Starts child processes with posix_spawn and collects them without blocking the caller. The
 * desktop opener is first looked up on PATH, while Spawn takes its path as given; both then go
 * through one helper that builds argv, starts the child and leaves the wait to a detached thread.
 * An empty path stands for "not found" and ends as false.
 */
#include "core/desktop.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::filesystem::path FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets an empty last entry be seen as well: for "/usr/bin:" (size 9) the second pass
    // starts at 9, gets an empty folder and skips it.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::filesystem::path folder = folders.substr(start, end - start);
        start = end + 1;
        // A relative entry would look in the current directory.
        if (!folder.is_absolute()) continue;
        auto candidate = folder / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Starts the program and waits for it on a thread of its own, which tells `ended` its exit
// status (128 + the signal that ended it).
bool SpawnAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::function<void(int)> ended) {
    if (program.empty()) return false;
    std::vector<std::string> owned;
    owned.push_back(program.string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `owned`, so the pointers are taken only once that vector has
    // stopped growing.
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The wait also reaps the child, so it is done even without a callback; otherwise a zombie
    // would stay behind.
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) status = 0;
        if (!ended) return;
        // Exit code 3 is told as 3, an end by SIGKILL (9) as 137.
        ended(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }).detach();
    return true;
}

} // namespace

bool Desktop::Spawn(const std::filesystem::path& program, const std::vector<std::string>& args) {
    return SpawnAndWait(program, args, nullptr);
}

bool Desktop::Open(const std::string& target) {
    return OpenAndFollow(target, nullptr);
}

bool Desktop::OpenAndFollow(const std::string& target, std::function<void(int)> ended) {
    auto opener = FindOnPath("xdg-open");
    return !opener.empty() && SpawnAndWait(opener, {target}, std::move(ended));
}

Desktop& RealDesktop() {
    static Desktop desktop;
    return desktop;
}

std::filesystem::path OwnExecutable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}
