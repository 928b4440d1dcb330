/*
 * Starts other programs as the game ends or opens a page, handing arguments over as a list so that
 * no shell parses them. EndProgram ties the parts together: it filters this run's arguments,
 * spawns the next copy if the form closed for one, then passes play.url to OpenDocument. The
 * form's Spawn and Open, when set, take the place of the real launchers.
 */
#include "app/launcher.h"

#include "core/program.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Options of this run only, and whether they take a value.
struct DroppedOption {
    const char* name;
    bool takesValue;
};
constexpr DroppedOption kDropped[] = {
    {"--replay", true},    {"--record", true},      {"--start", false},
    {"--windowed", false}, {"--fullscreen", false},
};

const DroppedOption* DroppedOf(const std::string& arg) {
    for (const auto& d : kDropped) {
        const std::string name = d.name;
        // The joined form needs the equals sign, so "--replay=a" matches but "--replayer" is kept
        // as an unknown argument.
        if (arg == name || (d.takesValue && arg.starts_with(name + "="))) return &d;
    }
    return nullptr;
}

std::filesystem::path FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // An end equal to the size still gets a pass, for a last entry that is empty. Empty entries
    // mean the current directory in PATH and fail the absolute test below.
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

std::filesystem::path OwnExecutable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty path reports failure, and SpawnDetached refuses it.
    return ec ? std::filesystem::path() : exe;
}

bool SpawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    if (program.empty()) return false;
    std::vector<std::string> owned;
    owned.push_back(program.string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of owned, so that list must be complete first: growing it
    // later could move them. The null entry ends the list for posix_spawn.
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Waiting for the child keeps it from staying a zombie, and the detached thread spares the
    // caller the wait.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool OpenWithDesktop(const std::string& target) {
    auto opener = FindOnPath("xdg-open");
    return !opener.empty() && SpawnDetached(opener, {target});
}

// For example "--replay a --start --level" with windowed set becomes "--level --windowed". The
// mode comes from the current setting, so an old mode switch is dropped first.
std::vector<std::string> RelaunchArguments(std::span<const std::string> args, bool windowed) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        const DroppedOption* d = DroppedOf(args[i]);
        if (!d) {
            out.push_back(args[i]);
            continue;
        }
        if (d->takesValue && args[i] == d->name) ++i; // its value is the next argument
    }
    out.push_back(windowed ? "--windowed" : "--fullscreen");
    return out;
}

bool StartsANewCopy(const Program& p) {
    // Kind 0 is a plain close, as Timer3Timer asks for, and starts nothing.
    return p.Form.Closed && p.Form.RestartKind != 0;
}

void EndProgram(Program& p, std::span<const std::string> args) {
    const FormState& f = p.Form;
    if (StartsANewCopy(p)) {
        const Spawner& spawn = f.Spawn ? f.Spawn : Spawner(SpawnDetached);
        auto exe = OwnExecutable();
        if (!spawn(exe, RelaunchArguments(args, p.Settings.Windowed == 1)))
            std::fprintf(stderr, "korvanta: cannot start %s again\n", exe.c_str());
    }
    // Opened by absolute path, so the name cannot be taken for an option of the opener.
    std::error_code ec;
    auto url = std::filesystem::absolute(p.SavePath("play.url"), ec);
    // A missing play.url is normal and is passed over silently.
    if (!ec && std::filesystem::is_regular_file(url, ec)) OpenDocument(p, url.string());
}

void OpenDocument(Program& p, const std::string& target) {
    if (p.Form.Open)
        p.Form.Open(target);
    else
        OpenWithDesktop(target);
}
