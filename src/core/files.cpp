#include "core/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes the bytes to a new or truncated file of that mode; a file that was there keeps its
// own mode unless `exact`, when it is given this one before anything is written.
bool WriteWithMode(const std::filesystem::path& file, std::span<const uint8_t> bytes, mode_t mode,
                   bool exact) {
    int fd = OpenRetrying(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return false;
    if (exact && ::fchmod(fd, mode) != 0) {
        ::close(fd);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

} // namespace

bool FileOps::Write(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    return WriteWithMode(file, bytes, 0644, false);
}

bool FileOps::WriteOwnerOnly(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    return WriteWithMode(file, bytes, 0600, true);
}

bool FileOps::Sync(const std::filesystem::path& fileOrFolder) {
    // fsync flushes the file, not the descriptor, so a fresh read-only one serves; a
    // folder is opened the same way to flush its names.
    int fd = OpenRetrying(fileOrFolder.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FileOps::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::Remove(const std::filesystem::path& file) {
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

FileOps& RealFiles() {
    static FileOps real;
    return real;
}

namespace {

class RefusingFiles final : public FileOps {
  public:
    bool Write(const std::filesystem::path&, std::span<const uint8_t>) override { return false; }
    bool WriteOwnerOnly(const std::filesystem::path&, std::span<const uint8_t>) override {
        return false;
    }
    bool Sync(const std::filesystem::path&) override { return false; }
    bool Rename(const std::filesystem::path&, const std::filesystem::path&) override {
        return false;
    }
    bool Remove(const std::filesystem::path&) override { return false; }
};

} // namespace

FileOps& NoWrites() {
    // Keeps no state, as RealFiles.
    static RefusingFiles refusing;
    return refusing;
}

std::optional<std::vector<uint8_t>> ReadStreamBytes(FILE* stream, size_t maxSize) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    while (bytes.size() <= maxSize) {
        size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (n < sizeof buffer) {
            if (std::ferror(stream)) return std::nullopt;
            break;
        }
    }
    if (bytes.size() > maxSize) bytes.resize(maxSize + 1);
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                  size_t maxSize) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    auto bytes = ReadStreamBytes(f, maxSize);
    std::fclose(f);
    return bytes;
}

bool WriteFileAtomic(FileOps& ops, const std::filesystem::path& file,
                     std::span<const uint8_t> bytes, bool ownerOnly) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    const bool written = ownerOnly ? ops.WriteOwnerOnly(tmp, bytes) : ops.Write(tmp, bytes);
    if (!written || !ops.Sync(tmp) || !ops.Rename(tmp, file)) {
        ops.Remove(tmp);
        return false;
    }
    // The new name reaches the disk only with its folder; without that a power cut could
    // bring the old file back after the caller went on as if the new one were there.
    auto folder = file.parent_path();
    return ops.Sync(folder.empty() ? "." : folder);
}

void MoveAside(const std::filesystem::path& file) {
    std::filesystem::path bad = file;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::rename(file, bad, ec);
    if (ec) std::filesystem::remove(file, ec);
}

void Complain(const std::filesystem::path& file, std::string_view what) {
    std::fprintf(stderr, "korvanta: %s %.*s\n", file.c_str(), static_cast<int>(what.size()),
                 what.data());
}
