#include "app/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::optional<SaveFolderLock> SaveFolderLock::Take(const std::filesystem::path& dataFolder) {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    // Not passed on to the programs this one starts: the new copy of a restart takes the
    // folder over once this copy has let it go.
    const int fd = ::open((dataFolder / "korvanta.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return SaveFolderLock(-1); // a folder we cannot lock in is not one we share
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return SaveFolderLock(fd);
}

SaveFolderLock::~SaveFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}
