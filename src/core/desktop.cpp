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

} // namespace

bool Desktop::Spawn(const std::filesystem::path& program, const std::vector<std::string>& args) {
    if (program.empty()) return false;
    std::vector<std::string> owned;
    owned.push_back(program.string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool Desktop::Open(const std::string& target) {
    auto opener = FindOnPath("xdg-open");
    return !opener.empty() && Spawn(opener, {target});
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
