// The program's end: the new copy a self-restart asked for, and play.url.
#pragma once

#include <span>
#include <string>
#include <vector>

class Program;

// The arguments of the new copy: those of this run, less the ones that belong to this run
// only (a replay would play the same keys again and restart again, a recording would be
// overwritten, --start would begin a new game over the resumed one), with the display
// mode the new copy must open in.
std::vector<std::string> RelaunchArguments(std::span<const std::string> args, bool windowed);

// At the end of the program: the new copy that a closing interrupt asked for (one at
// most), then "play.url" beside the game's data, if there is one.
void EndProgram(Program& p, std::span<const std::string> args);
