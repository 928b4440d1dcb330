// One copy of the game per save folder: two copies on one folder would overwrite each
// other's files. The first holds a lock on data/korvanta.lock that dies with its process, so
// a crash never leaves the folder locked.
#pragma once

#include <filesystem>
#include <optional>

class SaveFolderLock {
  public:
    // The folder's lock, or nothing when another process holds it. The folder is made when
    // it does not exist yet.
    static std::optional<SaveFolderLock> Take(const std::filesystem::path& dataFolder);

    SaveFolderLock(SaveFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    SaveFolderLock& operator=(SaveFolderLock&&) = delete;
    ~SaveFolderLock();

  private:
    explicit SaveFolderLock(int fd) : fd_(fd) {}
    int fd_;
};
