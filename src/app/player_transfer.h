// The player's key taken to another machine: --export-player writes it to a file,
// --import-player makes the key of a file this save folder's player (docs/players.md).
#pragma once

#include <filesystem>

// Each says what it did, or why it could not, on standard output or error; the exit status.
int ExportPlayer(const std::filesystem::path& saveRoot, const std::filesystem::path& to);
int ImportPlayer(const std::filesystem::path& saveRoot, const std::filesystem::path& from);
