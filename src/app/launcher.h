// Starting other programs: a new copy of our own executable for a self-restart, and the
// desktop's opener for web pages and play.url. Programs are started directly with their
// arguments (posix_spawn), never through a shell, and never looked up in the current
// directory.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

class Program;

// Starts a program with its arguments (argv[1..]); false when it could not be started.
using Spawner =
    std::function<bool(const std::filesystem::path& program, const std::vector<std::string>&)>;

// The executable this process runs (/proc/self/exe).
std::filesystem::path OwnExecutable();

// Starts a program and does not wait for it; a thread reaps it when it ends.
bool SpawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args);

// xdg-open from an absolute folder of PATH, with the target as its only argument.
bool OpenWithDesktop(const std::string& target);

// The arguments of the new copy: those of this run, less the ones that belong to this run
// only (a replay would play the same keys again and restart again, a recording would be
// overwritten, --start would begin a new game over the resumed one), with the display
// mode the new copy must open in.
std::vector<std::string> RelaunchArguments(std::span<const std::string> args, bool windowed);

// Opens a web page or a file with the desktop (or with the form's stand-in, in tests).
void OpenDocument(Program& p, const std::string& target);

// Whether the form closed for a new copy of the program to start (a closing interrupt).
bool StartsANewCopy(const Program& p);

// At the end of the program: the new copy that a closing interrupt asked for (one at
// most), then "play.url" beside the game's data, if there is one.
void EndProgram(Program& p, std::span<const std::string> args);
