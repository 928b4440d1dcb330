#include "sqlite_storage.h"

#include "check_store.h"
#include "connection_pool.h"
#include "schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

namespace scoreserver {

namespace {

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
    // The first column of the first row (0 without one), the statement reset.
    std::int64_t Value() {
        std::int64_t value = Step() ? Int(0) : 0;
        Reset();
        return value;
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
    StoredResult Result() const { return {Text(1), Text(2), Int(3), Int(4), Int(0)}; }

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
    explicit Connection(const std::string& path,
                        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        bool fullSync = true) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Acknowledged results survive a power loss: every commit is synced.
        if (flags & SQLITE_OPEN_READWRITE)
            Execute(fullSync ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                             : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db_); }

    // Only for fixed texts of our own; values always go through a Statement.
    void Execute(std::string_view sql) {
        std::string text(sql);
        char* error = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StorageError("SQLite: " + message);
        }
    }
    sqlite3* Handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// Creates the schema on first start and brings an older one up to date.
void PrepareSchema(Connection& connection) {
    connection.Execute("BEGIN IMMEDIATE");
    try {
        connection.Execute(kBaseSchema.sqlite);
        std::int64_t found =
            Statement(connection.Handle(), "SELECT max(version) FROM korvanta_schema").Value();
        if (found == 0) {
            Statement(connection.Handle(), "INSERT INTO korvanta_schema (version) VALUES (1)")
                .Run();
            found = 1;
        }
        if (found > kSchemaVersion)
            throw StorageError("the database has schema version " + std::to_string(found) +
                               "; this server knows version " + std::to_string(kSchemaVersion));
        for (const auto& step : kMigrations) {
            if (step.version <= found) continue;
            connection.Execute(step.sqlite);
            Statement(connection.Handle(), "UPDATE korvanta_schema SET version = ?1")
                .Bind(1, step.version)
                .Run();
        }
        connection.Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The best-results statement of each filter; each reads its own index in rank order.
std::string BestSql(Period period, bool country) {
    std::string where;
    if (period == Period::Week) where = "week = ?1";
    if (period == Period::Month) where = "month = ?1";
    if (country) where += std::string(where.empty() ? "" : " AND ") + "country_key = ?2";
    return "SELECT id, name, country, score, at FROM results" +
           (where.empty() ? "" : " WHERE " + where) +
           " ORDER BY score DESC, at ASC, id ASC LIMIT ?3";
}

// Every statement the server runs, prepared once on its one connection.
struct Statements {
    explicit Statements(sqlite3* db)
        : store(db, "INSERT INTO results (name, country, score, at, week, month, country_key)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
          rank(db, "SELECT (SELECT count(*) FROM (SELECT 1 FROM results WHERE score > ?1"
                   " LIMIT ?4)) + (SELECT count(*) FROM (SELECT 1 FROM results WHERE score = ?1"
                   " AND (at < ?2 OR (at = ?2 AND id < ?3)) LIMIT ?4))"),
          count(db, "SELECT count(*) FROM results"), bans(db, "SELECT kind, value FROM bans"),
          ping(db, "SELECT count(*) FROM korvanta_schema"),
          latest(db, "SELECT id, name, country, score, at FROM results ORDER BY id DESC LIMIT ?1"),
          remove(db, "DELETE FROM results WHERE id = ?1"),
          ban(db, "INSERT INTO bans (kind, value, at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING"),
          prune(db, "DELETE FROM results WHERE at < ?1"),
          log(db, "INSERT INTO admin_log (at, action) VALUES (?1, ?2)"),
          saveCheck(db, "INSERT OR REPLACE INTO checks (p, issued, network) VALUES (?1, ?2, ?3)"),
          openChecks(db, "SELECT p, issued, network FROM checks"),
          clearChecks(db, "DELETE FROM checks"), begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
          rollback(db, "ROLLBACK"), savepoint(db, "SAVEPOINT w"), release(db, "RELEASE w"),
          rollbackTo(db, "ROLLBACK TO w") {
        for (Period period : {Period::Week, Period::Month, Period::All})
            for (bool country : {false, true})
                best.emplace(std::pair{period, country},
                             std::make_unique<Statement>(db, BestSql(period, country).c_str()));
    }

    Statement store, rank, count, bans, ping, latest, remove, ban, prune, log;
    Statement saveCheck, openChecks, clearChecks;
    Statement begin, commit, rollback, savepoint, release, rollbackTo;
    std::map<std::pair<Period, bool>, std::unique_ptr<Statement>> best;
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A connection for reads only, with every statement prepared on it.
struct Reader {
    Reader(const std::string& path, bool fullSync)
        : connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fullSync),
          sql(connection.Handle()) {}
    Connection connection;
    Statements sql;
};

std::vector<std::unique_ptr<Reader>> OpenReaders(const std::string& path,
                                                 const StorageSettings& settings) {
    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < std::clamp(settings.connections, 1, 64); ++i)
        readers.push_back(std::make_unique<Reader>(path, settings.fullSync));
    return readers;
}

// The lock a serving process holds beside the file: a second server on the same file would
// keep check values and limits of its own, so it stops at start instead. flock on a file of
// its own, never on the database, whose POSIX locks a second descriptor would drop.
class ServerLock {
  public:
    explicit ServerLock(const std::string& path) {
        std::string lock = path + "-server.lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) throw StorageError("cannot open " + lock);
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            throw StorageError(path + " is served by another korvanta-scores already "
                                      "(database is locked); several servers share PostgreSQL");
        }
    }
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;
    ~ServerLock() { ::close(fd_); }

  private:
    int fd_ = -1;
};

// Check values and limits are kept in memory, so a check costs no write; the values go to
// the checks table when the server stops and come back from it when it starts.
class SqliteStorage final : public Storage {
  public:
    SqliteStorage(const std::string& path, const StorageSettings& settings)
        : path_(path), serverLock_(settings.server ? std::make_unique<ServerLock>(path) : nullptr),
          connection_(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, settings.fullSync),
          pingConnection_(path, SQLITE_OPEN_READONLY), sql_(connection_.Handle()),
          readers_(OpenReaders(path, settings)),
          ping_(pingConnection_.Handle(), "SELECT count(*) FROM korvanta_schema"),
          checks_(settings.maxOpenChecks) {
        if (!serverLock_) return;
        Write([this] {
            while (sql_.openChecks.Step())
                checks_.Put(
                    {sql_.openChecks.Text(0), sql_.openChecks.Text(2), sql_.openChecks.Int(1)});
            sql_.clearChecks.Run();
        });
    }

    ~SqliteStorage() override {
        if (!serverLock_) return;
        try {
            Write([this] {
                for (const auto& open : checks_.All())
                    sql_.saveCheck.Bind(1, open.p).Bind(2, open.issued).Bind(3, open.network).Run();
            });
        } catch (const StorageError&) {
            // Only open check values are lost: their submissions will be refused.
        }
    }

    bool ChecksInMemory() const override { return true; }

    bool IssueCheck(const CheckIssue& issue) override {
        std::lock_guard lock(checksMutex_);
        return checks_.Issue(issue);
    }

    std::optional<std::int64_t> SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                                                   const StoredResult& result) override {
        std::optional<CheckStore::Open> spent;
        {
            std::lock_guard lock(checksMutex_);
            spent = checks_.Spend(p, issuedSince);
        }
        if (!spent) return std::nullopt;
        std::int64_t id = 0;
        try {
            Write([&] {
                sql_.store.Bind(1, result.name)
                    .Bind(2, result.country)
                    .Bind(3, result.score)
                    .Bind(4, result.at)
                    .Bind(5, PeriodStart(Period::Week, result.at))
                    .Bind(6, PeriodStart(Period::Month, result.at))
                    .Bind(7, Lower(result.country))
                    .Run();
                id = sqlite3_last_insert_rowid(connection_.Handle());
            });
        } catch (...) {
            // Not stored: the value stays good for another try.
            std::lock_guard lock(checksMutex_);
            checks_.Put(*spent);
            throw;
        }
        ++generation_;
        return id;
    }

    std::optional<std::int64_t> Rank(const StoredResult& stored, int most) override {
        auto read = readers_.Borrow();
        std::int64_t ahead = read->sql.rank.Bind(1, stored.score)
                                 .Bind(2, stored.at)
                                 .Bind(3, stored.id)
                                 .Bind(4, std::int64_t{most})
                                 .Value();
        if (ahead >= most) return std::nullopt;
        return ahead + 1;
    }

    std::uint64_t Generation() const override { return generation_; }

    std::vector<StoredResult> Best(const TableQuery& query) override {
        auto read = readers_.Borrow();
        auto& best = *read->sql.best.at({query.period, !query.country.empty()});
        if (query.period != Period::All) best.Bind(1, query.start);
        if (!query.country.empty()) best.Bind(2, Lower(query.country));
        best.Bind(3, std::int64_t{query.limit});
        std::vector<StoredResult> rows;
        while (best.Step()) rows.push_back(best.Result());
        best.Reset();
        return rows;
    }

    bool Allow(const std::string& kind, const std::string& key, std::int64_t now,
               const RateLimits& limits) override {
        std::unique_lock lock(limitersMutex_);
        auto found = limiters_.find(kind);
        if (found == limiters_.end())
            found = limiters_.emplace(kind, std::make_unique<RateLimiter>(limits)).first;
        lock.unlock();
        return found->second->Allow(key, now);
    }

    std::vector<Ban> Bans() override {
        auto read = readers_.Borrow();
        std::vector<Ban> bans;
        while (read->sql.bans.Step())
            bans.push_back({read->sql.bans.Text(0), read->sql.bans.Text(1)});
        return bans;
    }

    void Ping() override {
        std::lock_guard lock(pingMutex_);
        if (ping_.Value() < 1) throw StorageError("SQLite: no schema version");
    }

    std::int64_t ResultCount() override { return readers_.Borrow()->sql.count.Value(); }

    std::vector<StoredResult> Latest(int limit) override {
        auto read = readers_.Borrow();
        read->sql.latest.Bind(1, std::int64_t{limit});
        std::vector<StoredResult> rows;
        while (read->sql.latest.Step()) rows.push_back(read->sql.latest.Result());
        read->sql.latest.Reset();
        return rows;
    }

    bool Remove(std::int64_t id) override {
        bool removed = false;
        Write([&] {
            sql_.remove.Bind(1, id).Run();
            removed = sqlite3_changes(connection_.Handle()) > 0;
        });
        ++generation_;
        return removed;
    }

    void AddBan(const Ban& ban, std::int64_t now) override {
        Write([&] { sql_.ban.Bind(1, ban.kind).Bind(2, ban.value).Bind(3, now).Run(); });
    }

    std::int64_t Prune(std::int64_t before) override {
        std::int64_t removed = 0;
        Write([&] {
            sql_.prune.Bind(1, before).Run();
            removed = sqlite3_changes(connection_.Handle());
        });
        ++generation_;
        return removed;
    }

    void Backup(const std::string& file) override {
        if (std::filesystem::exists(file)) throw StorageError(file + " exists already");
        Connection target(file);
        std::lock_guard lock(connectionMutex_);
        sqlite3_backup* backup =
            sqlite3_backup_init(target.Handle(), "main", connection_.Handle(), "main");
        if (!backup) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(target.Handle()));
        int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw StorageError(std::string("SQLite backup: ") + sqlite3_errstr(rc));
    }

    void LogAdminAction(const std::string& action, std::int64_t now) override {
        Write([&] { sql_.log.Bind(1, now).Bind(2, action).Run(); });
    }

  private:
    // Group commit: a write waits in line; whoever gets the connection next runs every write
    // in line in one transaction, each in its own savepoint so that one failing write fails
    // alone. A busy server so commits, and syncs the disk, once for many writes.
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

    std::string path_;
    std::unique_ptr<ServerLock> serverLock_;
    Connection connection_;
    Connection pingConnection_;
    Statements sql_;
    // Reads go to connections of their own, one per worker: in WAL mode they never wait
    // for a commit, nor for each other.
    ConnectionPool<Reader> readers_;
    Statement ping_;
    std::mutex connectionMutex_;
    std::mutex pingMutex_;
    std::mutex queueMutex_;
    std::vector<PendingWrite*> queue_;
    std::mutex checksMutex_;
    CheckStore checks_;
    std::mutex limitersMutex_;
    std::map<std::string, std::unique_ptr<RateLimiter>> limiters_;
    std::atomic<std::uint64_t> generation_{0};
};

} // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path,
                                           const StorageSettings& settings) {
    {
        // The schema must exist before the statements that use it are prepared.
        Connection setup(path);
        PrepareSchema(setup);
    }
    return std::make_unique<SqliteStorage>(path, settings);
}

} // namespace scoreserver
