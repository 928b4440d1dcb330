#include "sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace scoreserver {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS korvanta_schema (version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS results (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS results_rank ON results (score DESC, at, id);
CREATE TABLE IF NOT EXISTS checks (p TEXT PRIMARY KEY, issued BIGINT NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS checks_issued ON checks (issued);
)";

constexpr int kBusyTimeoutMs = 5000;

// A prepared statement, reset after every use so it can run again.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is ready.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    void Run() {
        while (Step()) {
        }
    }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
    }

  private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() const {
        throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
  public:
    // `pragmas`: settings of this connection, run before the journal mode is set.
    explicit Connection(const std::string& path, const char* pragmas = "") {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        Execute(pragmas);
        Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db_); }

    // Only for fixed texts of our own; values always go through a Statement.
    void Execute(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StorageError("SQLite: " + message);
        }
    }
    sqlite3* Handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// Creates the schema on first start, or checks that an existing one is ours to run on.
void PrepareSchema(Connection& connection) {
    connection.Execute("BEGIN IMMEDIATE");
    try {
        connection.Execute(kSchema);
        Statement version(connection.Handle(), "SELECT max(version) FROM korvanta_schema");
        std::int64_t found = version.Step() ? version.Int(0) : 0;
        version.Reset();
        if (found == 0) {
            Statement(connection.Handle(), "INSERT INTO korvanta_schema (version) VALUES (?1)")
                .Bind(1, kSchemaVersion)
                .Run();
        } else if (found != kSchemaVersion) {
            throw StorageError("the database has schema version " + std::to_string(found) +
                               "; this server knows version " + std::to_string(kSchemaVersion));
        }
        connection.Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Every statement the server runs, prepared once on its one connection.
struct Statements {
    explicit Statements(sqlite3* db)
        : store(db, "INSERT INTO results (name, country, score, at) VALUES (?1, ?2, ?3, ?4)"),
          best(db, "SELECT name, country, score, at FROM results"
                   " WHERE at >= ?1 AND (?2 = '' OR lower(country) = lower(?2))"
                   " ORDER BY score DESC, at ASC, id ASC LIMIT ?3"),
          count(db, "SELECT count(*) FROM results"),
          saveCheck(db, "INSERT INTO checks (p, issued) VALUES (?1, ?2)"),
          openChecks(db, "SELECT p, issued FROM checks"), clearChecks(db, "DELETE FROM checks"),
          begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"), rollback(db, "ROLLBACK"),
          savepoint(db, "SAVEPOINT w"), release(db, "RELEASE w"), rollbackTo(db, "ROLLBACK TO w") {}

    Statement store, best, count, saveCheck, openChecks, clearChecks;
    Statement begin, commit, rollback, savepoint, release, rollbackTo;
};

// A SQLite file belongs to one server process: its connection holds the file's lock for as
// long as it is open (a second server on the same file stops at start with "database is
// locked"; several servers share a PostgreSQL database instead). So the check values live
// in memory, and a check costs no write; they go to the checks table when the server stops
// and come back from it when it starts.
class SqliteStorage final : public Storage {
  public:
    explicit SqliteStorage(const std::string& path)
        : connection_(path, "PRAGMA locking_mode=EXCLUSIVE;"), sql_(connection_.Handle()) {
        Write([this] {
            while (sql_.openChecks.Step())
                checks_.emplace(sql_.openChecks.Text(0), sql_.openChecks.Int(1));
            sql_.clearChecks.Run();
        });
    }

    ~SqliteStorage() override {
        try {
            Write([this] {
                for (const auto& [p, issued] : checks_)
                    sql_.saveCheck.Bind(1, p).Bind(2, issued).Run();
            });
        } catch (const StorageError&) {
            // Only open check values are lost: their submissions will be refused.
        }
    }

    void IssueCheck(const std::string& p, std::int64_t now, std::int64_t forgetBefore) override {
        std::lock_guard lock(checksMutex_);
        if (++issued_ % kSweepEvery == 1 || checks_.size() >= kMaxChecks)
            std::erase_if(checks_, [&](const auto& check) { return check.second < forgetBefore; });
        if (checks_.size() >= kMaxChecks) throw StorageError("too many open check values");
        checks_.emplace(p, now);
    }

    bool SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                            const StoredResult& result) override {
        std::int64_t issued = 0;
        {
            std::lock_guard lock(checksMutex_);
            auto check = checks_.find(p);
            if (check == checks_.end() || check->second < issuedSince) return false;
            issued = check->second;
            checks_.erase(check);
        }
        try {
            Write([&] {
                sql_.store.Bind(1, result.name)
                    .Bind(2, result.country)
                    .Bind(3, result.score)
                    .Bind(4, result.at)
                    .Run();
            });
        } catch (...) {
            // Not stored: the value stays good for another try.
            std::lock_guard lock(checksMutex_);
            checks_.emplace(p, issued);
            throw;
        }
        ++generation_;
        return true;
    }

    std::uint64_t Generation() const override { return generation_; }

    std::vector<StoredResult> Best(const TableQuery& query) override {
        std::lock_guard lock(connectionMutex_);
        auto& best = sql_.best;
        best.Bind(1, query.since).Bind(2, query.country).Bind(3, std::int64_t{query.limit});
        std::vector<StoredResult> rows;
        while (best.Step()) rows.push_back({best.Text(0), best.Text(1), best.Int(2), best.Int(3)});
        return rows;
    }

    std::int64_t ResultCount() override {
        std::lock_guard lock(connectionMutex_);
        std::int64_t count = sql_.count.Step() ? sql_.count.Int(0) : 0;
        sql_.count.Reset();
        return count;
    }

  private:
    // Group commit: a write waits in line; whoever gets the connection next runs every write
    // in line in one transaction, each in its own savepoint so that one failing write fails
    // alone. A busy server so commits, and touches the disk, once for many writes.
    struct PendingWrite {
        std::function<void()> work;
        bool done = false;
        std::exception_ptr error;
    };

    void Write(std::function<void()> work) {
        PendingWrite mine{std::move(work), false, nullptr};
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(&mine);
        }
        std::lock_guard lock(connectionMutex_);
        if (!mine.done) RunQueued();
        if (mine.error) std::rethrow_exception(mine.error);
    }

    void RunQueued() {
        std::vector<PendingWrite*> batch;
        {
            std::lock_guard lock(queueMutex_);
            batch.swap(queue_);
        }
        try {
            sql_.begin.Run();
            for (auto* write : batch) {
                sql_.savepoint.Run();
                try {
                    write->work();
                    sql_.release.Run();
                } catch (...) {
                    write->error = std::current_exception();
                    sql_.rollbackTo.Run();
                    sql_.release.Run();
                }
            }
            sql_.commit.Run();
        } catch (...) {
            for (auto* write : batch) write->error = std::current_exception();
            try {
                sql_.rollback.Run();
            } catch (const StorageError&) {
                // The failed statement may have ended the transaction already.
            }
        }
        for (auto* write : batch) write->done = true;
    }

    static constexpr std::uint64_t kSweepEvery = 64;
    static constexpr std::size_t kMaxChecks = 200000;

    Connection connection_;
    Statements sql_;
    std::mutex connectionMutex_;
    std::mutex queueMutex_;
    std::vector<PendingWrite*> queue_;
    std::mutex checksMutex_;
    std::uint64_t issued_ = 0;
    std::unordered_map<std::string, std::int64_t> checks_;
    std::atomic<std::uint64_t> generation_{0};
};

} // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path) {
    {
        // The schema must exist before the statements that use it are prepared.
        Connection setup(path);
        PrepareSchema(setup);
    }
    return std::make_unique<SqliteStorage>(path);
}

} // namespace scoreserver
