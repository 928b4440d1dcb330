#include "sqlite_checkpointer.h"

#include "storage.h"

#include <sqlite3.h>

namespace scoreserver {

SqliteCheckpointer::SqliteCheckpointer(sqlite3* writer, const std::string& path, bool fullSync)
    : writer_(writer) {
    if (sqlite3_open_v2(path.c_str(), &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = own_ ? sqlite3_errmsg(own_) : "out of memory";
        sqlite3_close(own_);
        throw StorageError("cannot open " + path + " for checkpoints: " + message);
    }
    // The database file is synced after each checkpoint as the writer's commits are.
    sqlite3_exec(own_, fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    sqlite3_wal_hook(writer_, &SqliteCheckpointer::OnCommit, this);
    thread_ = std::thread([this] { Run(); });
}

SqliteCheckpointer::~SqliteCheckpointer() {
    sqlite3_wal_hook(writer_, nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(own_);
}

int SqliteCheckpointer::OnCommit(void* self, sqlite3* db, const char* name, int pages) {
    if (pages < kLogPages) return SQLITE_OK;
    auto* me = static_cast<SqliteCheckpointer*>(self);
    // The log starts over only at a write that begins with all of it in the file, which
    // the thread's checkpoints, always behind the next commits, never see. Once they have
    // copied nearly all, the writer copies the few pages left itself, and its next write
    // starts the log over.
    if (me->copied_.load() >= pages - kLogPages / 10) {
        me->copied_ = 0;
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    {
        std::lock_guard lock(me->mutex_);
        me->due_ = true;
    }
    me->wake_.notify_one();
    return SQLITE_OK;
}

void SqliteCheckpointer::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return due_ || stop_; });
        if (stop_) return;
        due_ = false;
        lock.unlock();
        // Passive: it copies what no reader still needs and never holds up a commit; the
        // writer starts the log over once all of it is in the file. A checkpoint that
        // cannot finish now is tried again after the next commits.
        int copied = 0;
        sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, &copied);
        copied_ = copied;
        lock.lock();
    }
}

} // namespace scoreserver
