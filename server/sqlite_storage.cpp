#include "sqlite_storage.h"

#include "connection_pool.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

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
CREATE TABLE IF NOT EXISTS checks (p TEXT PRIMARY KEY, issued BIGINT NOT NULL);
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
    explicit Connection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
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

class Writer {
  public:
    explicit Writer(const std::string& path)
        : connection(path),
          issue(connection.Handle(), "INSERT INTO checks (p, issued) VALUES (?1, ?2)"),
          forget(connection.Handle(), "DELETE FROM checks WHERE issued < ?1"),
          spend(connection.Handle(), "DELETE FROM checks WHERE p = ?1 AND issued >= ?2"),
          store(connection.Handle(),
                "INSERT INTO results (name, country, score, at) VALUES (?1, ?2, ?3, ?4)"),
          begin(connection.Handle(), "BEGIN IMMEDIATE"), commit(connection.Handle(), "COMMIT"),
          rollback(connection.Handle(), "ROLLBACK") {}

    Connection connection;
    Statement issue, forget, spend, store, begin, commit, rollback;
};

class Reader {
  public:
    explicit Reader(const std::string& path)
        : connection(path),
          best(connection.Handle(), "SELECT name, country, score, at FROM results"
                                    " WHERE at >= ?1 AND (?2 = '' OR lower(country) = lower(?2))"
                                    " ORDER BY score DESC, at ASC, id ASC LIMIT ?3"),
          count(connection.Handle(), "SELECT count(*) FROM results") {}

    Connection connection;
    Statement best, count;
};

class SqliteStorage final : public Storage {
  public:
    SqliteStorage(const std::string& path, int readers)
        : writer_(std::make_unique<Writer>(path)), readers_(OpenReaders(path, readers)) {}

    void IssueCheck(const std::string& p, std::int64_t now, std::int64_t forgetBefore) override {
        std::lock_guard lock(writeMutex_);
        InTransaction([&] {
            writer_->forget.Bind(1, forgetBefore).Run();
            writer_->issue.Bind(1, p).Bind(2, now).Run();
        });
    }

    bool SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                            const StoredResult& result) override {
        std::lock_guard lock(writeMutex_);
        bool spent = false;
        InTransaction([&] {
            writer_->spend.Bind(1, p).Bind(2, issuedSince).Run();
            spent = sqlite3_changes(writer_->connection.Handle()) == 1;
            if (spent)
                writer_->store.Bind(1, result.name)
                    .Bind(2, result.country)
                    .Bind(3, result.score)
                    .Bind(4, result.at)
                    .Run();
        });
        return spent;
    }

    std::vector<StoredResult> Best(const TableQuery& query) override {
        auto reader = readers_.Borrow();
        auto& best = reader->best;
        best.Bind(1, query.since).Bind(2, query.country).Bind(3, std::int64_t{query.limit});
        std::vector<StoredResult> rows;
        while (best.Step()) rows.push_back({best.Text(0), best.Text(1), best.Int(2), best.Int(3)});
        return rows;
    }

    std::int64_t ResultCount() override {
        auto reader = readers_.Borrow();
        std::int64_t count = reader->count.Step() ? reader->count.Int(0) : 0;
        reader->count.Reset();
        return count;
    }

  private:
    static std::vector<std::unique_ptr<Reader>> OpenReaders(const std::string& path, int count) {
        std::vector<std::unique_ptr<Reader>> readers;
        for (int i = 0; i < std::max(count, 1); ++i)
            readers.push_back(std::make_unique<Reader>(path));
        return readers;
    }

    template <class Work> void InTransaction(Work work) {
        writer_->begin.Run();
        try {
            work();
            writer_->commit.Run();
        } catch (...) {
            try {
                writer_->rollback.Run();
            } catch (const StorageError&) {
                // The failed statement may have ended the transaction already.
            }
            throw;
        }
    }

    std::mutex writeMutex_;
    std::unique_ptr<Writer> writer_;
    ConnectionPool<Reader> readers_;
};

} // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, int readers) {
    {
        // The schema must exist before the statements that use it are prepared.
        Connection setup(path);
        PrepareSchema(setup);
    }
    return std::make_unique<SqliteStorage>(path, readers);
}

} // namespace scoreserver
