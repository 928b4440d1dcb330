#include "app/launcher.h"

#include "app/program.h"
#include "shell/timers.h"

#include <cstdio>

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

} // namespace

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

void EndProgram(Program& p, std::span<const std::string> args) {
    if (StartsANewCopy(p)) {
        auto exe = OwnExecutable();
        if (!p.Desk().Spawn(exe, RelaunchArguments(args, p.Settings.Windowed == 1)))
            std::fprintf(stderr, "korvanta: cannot start %s again\n", exe.c_str());
    }
    // Opened by absolute path, so the name cannot be taken for an option of the opener.
    std::error_code ec;
    auto url = std::filesystem::absolute(p.SavePath("play.url"), ec);
    if (!ec && std::filesystem::is_regular_file(url, ec)) p.Desk().Open(url.string());
}
