// Starting other programs: a new copy of our own executable for a self-restart, and the
// desktop's opener for web pages and files. Programs are started directly with their
// arguments (posix_spawn), never through a shell, and never looked up in the current
// directory.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What the game starts other programs through. The real desktop by default; a program can
// be given another (ProgramConfig::desktop) so a test sees what would be started.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // Starts a program with its arguments (argv[1..]) and does not wait for it; false when
    // it could not be started.
    virtual bool Spawn(const std::filesystem::path& program, const std::vector<std::string>& args);
    // Opens a web page or a file with xdg-open, found in an absolute folder of PATH; false
    // when there is none or it could not be started.
    virtual bool Open(const std::string& target);
    // Open, and `ended` is told the opener's exit status when it ends (0 when it opened
    // the page), on a thread of its own; false, and nothing told, when it could not start.
    virtual bool OpenAndFollow(const std::string& target, std::function<void(int status)> ended);
};

// The real desktop; it keeps no state.
Desktop& RealDesktop();

// The executable this process runs (/proc/self/exe); empty when it cannot be read.
std::filesystem::path OwnExecutable();
