// Small whole-file helpers for the game's own records. Files are replaced by writing a
// temporary file beside them and renaming it into place, so a crash never leaves half
// a record behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

// The whole file, or nothing when it cannot be opened or read, or holds more than
// maxSize bytes (then the result has maxSize + 1 bytes so the caller can tell).
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                  size_t maxSize);

// Writes the bytes to file.tmp, flushes them to disk and renames it over file. False,
// with the file left as it was, when any step fails.
bool WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Keeps a damaged file for a look later: renames it to <name>.bad, replacing an older one.
void MoveAside(const std::filesystem::path& file);
