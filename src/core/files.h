// Small whole-file helpers for the game's own records. Files are replaced by writing a
// temporary file beside them, flushing it to the disk and renaming it into place, so a
// crash or a power cut never leaves half a record behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The steps every write of the game's files is made of. The real file system by default;
// a program can be given another (ProgramConfig::files) so a test can stop a write at any
// step, as a crash or a full disk would.
class FileOps {
  public:
    virtual ~FileOps() = default;
    // Creates or truncates the file and writes all the bytes (not yet flushed).
    virtual bool Write(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    // The same for a file only its owner may read or write (mode 0600): a secret.
    virtual bool WriteOwnerOnly(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    // Flushes a file's contents, or a folder's names, to the disk.
    virtual bool Sync(const std::filesystem::path& fileOrFolder);
    // Atomically replaces `to` by `from`.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // True when the file is gone, also when it was never there.
    virtual bool Remove(const std::filesystem::path& file);
};

// The real file system; it keeps no state.
FileOps& RealFiles();
// Refuses every change: what a program that must write nothing (a replay) is given.
FileOps& NoWrites();

// The whole file, or nothing when it cannot be opened or read, or holds more than
// maxSize bytes (then the result has maxSize + 1 bytes so the caller can tell).
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                  size_t maxSize);
// The same of what is left in an open stream (standard input, say), which stays open.
std::optional<std::vector<uint8_t>> ReadStreamBytes(FILE* stream, size_t maxSize);

// Writes the bytes to file.tmp, flushes them to disk, renames it over file and flushes
// the folder. False when any step fails: the file is then the old one, unless only the
// last flush of the folder failed.
// With `ownerOnly` the file (and the temporary one before it) is readable by its owner alone.
bool WriteFileAtomic(FileOps& ops, const std::filesystem::path& file,
                     std::span<const uint8_t> bytes, bool ownerOnly = false);
inline bool WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    return WriteFileAtomic(RealFiles(), file, bytes);
}

// A line on standard error about one of the game's files: "korvanta: <file> <what>".
void Complain(const std::filesystem::path& file, std::string_view what);

// Keeps a damaged file for a look later: renames it to <name>.bad, replacing an older one.
void MoveAside(const std::filesystem::path& file);
