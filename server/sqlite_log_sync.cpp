#include "sqlite_log_sync.h"

#include "storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace scoreserver {

// An open descriptor of the log, kept while any sync uses it.
struct SqliteLogSync::File {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    ~File() {
        if (fd >= 0) ::close(fd);
    }
};

SqliteLogSync::SqliteLogSync(const std::string& path) : path_(path + "-wal") {}

std::shared_ptr<SqliteLogSync::File> SqliteLogSync::Current() {
    struct stat now {};
    if (::stat(path_.c_str(), &now) != 0) {
        // No log: SQLite removes it only once all of it is in the database file.
        if (errno == ENOENT) return nullptr;
        throw StorageError("cannot find " + path_ + ": " + std::strerror(errno));
    }
    std::lock_guard lock(mutex_);
    // The log is the same file for as long as the server's connections are open; one made
    // again is opened again.
    if (!file_ || file_->device != now.st_dev || file_->inode != now.st_ino) {
        auto file = std::make_shared<File>();
        file->fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (file->fd < 0) throw StorageError("cannot open " + path_ + ": " + std::strerror(errno));
        struct stat opened {};
        ::fstat(file->fd, &opened);
        file->device = opened.st_dev;
        file->inode = opened.st_ino;
        file_ = std::move(file);
    }
    return file_;
}

void SqliteLogSync::Sync() {
    auto file = Current();
    if (file && ::fdatasync(file->fd) != 0)
        throw StorageError("cannot sync " + path_ + ": " + std::strerror(errno));
}

} // namespace scoreserver
