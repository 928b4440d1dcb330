// Syncs a SQLite database's write-ahead log to the disk, outside SQLite's write lock. The
// writer commits with synchronous=NORMAL: a commit's frames are written to the log (each
// checksummed, so a torn later write never spoils an earlier commit) but not synced, and the
// log is synced before any checkpoint copies it. A commit's writes are acknowledged only
// after a sync of the log that began once the commit was written: the promise of
// synchronous=FULL (an acknowledged write survives a power loss), but the next batch is
// written while this one's sync runs.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace scoreserver {

class SqliteLogSync {
  public:
    // The log of the database file at `path`.
    explicit SqliteLogSync(const std::string& path);
    // Everything written to the log so far is on the disk when this returns; throws
    // StorageError when the disk says it is not.
    void Sync();

  private:
    struct File;
    std::shared_ptr<File> Current();

    std::string path_;
    std::mutex mutex_;
    std::shared_ptr<File> file_;
};

} // namespace scoreserver
