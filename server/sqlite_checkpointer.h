#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace scoreserver {

// Copies the write-ahead log back into the database file on a thread and connection of its
// own, so that no submission waits for it: left to itself, SQLite checkpoints inside the
// commit that fills the log, with the file's sync, and that commit's whole batch waits.
// The writer's own automatic checkpoints are turned off while this exists.
class SqliteCheckpointer {
  public:
    // writer: the connection whose commits fill the log; path: its database file.
    SqliteCheckpointer(sqlite3* writer, const std::string& path, bool fullSync);
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;
    ~SqliteCheckpointer();

    // Pages of log a commit may leave before a checkpoint is started.
    static constexpr int kLogPages = 1000;

  private:
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
    void Run();

    sqlite3* writer_;
    sqlite3* own_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    // Pages of the log the thread's last checkpoint found in the file.
    std::atomic<int> copied_{0};
    std::thread thread_;
};

} // namespace scoreserver
