#include "postgres_storage.h"

#include "connection_pool.h"
#include "schema.h"

#include <libpq-fe.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>

extern char** environ;

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

struct Prepared {
    const char* name;
    const char* sql;
};

// Statements prepared on every connection; values only ever travel as parameters.
constexpr std::array kStatements = {
    // Counting stops at the quota: a network at it costs no more than that to refuse.
    Prepared{"issue", "WITH open AS (SELECT count(*) AS n FROM (SELECT 1 FROM checks"
                      " WHERE network = $3::text AND issued >= $4::bigint LIMIT $5::bigint) AS o)"
                      " INSERT INTO checks (p, issued, network)"
                      " SELECT $1::text, $2::bigint, $3::text FROM open WHERE n < $5::bigint"},
    Prepared{"forget_checks", "DELETE FROM checks WHERE issued < $1::bigint"},
    Prepared{"spend_and_store",
             "WITH spent AS (DELETE FROM checks WHERE p = $1::text AND issued >= $2::bigint"
             " RETURNING p) INSERT INTO results (name, country, score, at, week, month,"
             " country_key) SELECT $3::text, $4::text, $5::bigint, $6::bigint, $7::bigint,"
             " $8::bigint, $9::text FROM spent RETURNING id"},
    Prepared{"rank", "SELECT (SELECT count(*) FROM (SELECT 1 FROM results WHERE score > $1::bigint"
                     " LIMIT $4::bigint) a) + (SELECT count(*) FROM (SELECT 1 FROM results"
                     " WHERE score = $1::bigint AND (at < $2::bigint OR (at = $2::bigint AND"
                     " id < $3::bigint)) LIMIT $4::bigint) b)"},
    Prepared{"best_all", "SELECT id, name, country, score, at FROM results"
                         " ORDER BY score DESC, at ASC, id ASC LIMIT $1::integer"},
    Prepared{"best_week", "SELECT id, name, country, score, at FROM results WHERE week = $2::bigint"
                          " ORDER BY score DESC, at ASC, id ASC LIMIT $1::integer"},
    Prepared{"best_month", "SELECT id, name, country, score, at FROM results"
                           " WHERE month = $2::bigint ORDER BY score DESC, at ASC, id ASC"
                           " LIMIT $1::integer"},
    Prepared{"best_all_country", "SELECT id, name, country, score, at FROM results"
                                 " WHERE country_key = $2::text"
                                 " ORDER BY score DESC, at ASC, id ASC LIMIT $1::integer"},
    Prepared{"best_week_country", "SELECT id, name, country, score, at FROM results"
                                  " WHERE country_key = $3::text AND week = $2::bigint"
                                  " ORDER BY score DESC, at ASC, id ASC LIMIT $1::integer"},
    Prepared{"best_month_country", "SELECT id, name, country, score, at FROM results"
                                   " WHERE country_key = $3::text AND month = $2::bigint"
                                   " ORDER BY score DESC, at ASC, id ASC LIMIT $1::integer"},
    // One statement per attempt, so that any number of processes count together: a new
    // window starts once the last is over, and a key over the limit is blocked for a while.
    Prepared{"allow",
             "INSERT INTO rate_limits AS r (kind, key, window_start, count, blocked_until)"
             " VALUES ($1::text, $2::text, $3::bigint, 1, 0) ON CONFLICT (kind, key) DO UPDATE SET"
             " window_start = CASE WHEN r.blocked_until > $3::bigint"
             "   OR $3::bigint - r.window_start < $4::bigint THEN r.window_start"
             "   ELSE $3::bigint END,"
             " count = CASE WHEN r.blocked_until > $3::bigint THEN r.count"
             "   WHEN $3::bigint - r.window_start >= $4::bigint THEN 1 ELSE r.count + 1 END,"
             " blocked_until = CASE WHEN r.blocked_until > $3::bigint THEN r.blocked_until"
             "   WHEN $3::bigint - r.window_start < $4::bigint AND r.count + 1 > $5::integer"
             "   THEN $3::bigint + $6::bigint ELSE r.blocked_until END"
             " RETURNING count, blocked_until"},
    Prepared{"forget_limits", "DELETE FROM rate_limits WHERE window_start < $1::bigint"
                              " AND blocked_until < $2::bigint"},
    Prepared{"bans", "SELECT kind, value FROM bans"},
    Prepared{"ping", "SELECT count(*) FROM korvanta_schema"},
    Prepared{"count", "SELECT count(*) FROM results"},
    Prepared{"latest", "SELECT id, name, country, score, at FROM results ORDER BY id DESC"
                       " LIMIT $1::integer"},
    Prepared{"remove", "DELETE FROM results WHERE id = $1::bigint"},
    Prepared{"ban", "INSERT INTO bans (kind, value, at) VALUES ($1::text, $2::text, $3::bigint)"
                    " ON CONFLICT DO NOTHING"},
    Prepared{"prune", "DELETE FROM results WHERE at < $1::bigint"},
    Prepared{"log", "INSERT INTO admin_log (at, action) VALUES ($1::bigint, $2::text)"},
};

struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};

class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    PGresult* get() const { return result_.get(); }
    int Rows() const { return PQntuples(get()); }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(get(), row, column), PQgetlength(get(), row, column));
    }
    std::int64_t Int(int row, int column) const {
        return PQgetisnull(get(), row, column) ? 0 : std::stoll(Text(row, column));
    }
    std::int64_t Changed() const {
        const char* tuples = PQcmdTuples(get());
        return *tuples ? std::stoll(tuples) : 0;
    }
    StoredResult Stored(int row) const {
        return {Text(row, 1), Text(row, 2), Int(row, 3), Int(row, 4), Int(row, 0)};
    }

  private:
    std::unique_ptr<PGresult, ClearResult> result_;
};

// libpq's messages run over several lines; the log wants one.
std::string OneLine(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return "PostgreSQL: " + text;
}

// One connection, used by one thread at a time. Every exchange runs with a deadline of its
// own on the client side too: a database behind a stalled network answers nothing, and the
// server-side statement time-out cannot help then. A connection that timed out is closed;
// one the server dropped (a restart) is opened again and the statement tried once more.
class Connection {
  public:
    // `prepare`: the statements need the current schema, which a fresh or older database
    // gets on a first connection that prepares none.
    Connection(const std::string& url, int connectSeconds, int statementMs, bool prepare = true)
        : url_(url), connectSeconds_(connectSeconds), statementMs_(statementMs), prepare_(prepare) {
        Open();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Close(); }

    void EnsureOpen() {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) Open();
    }

    // Fixed texts of our own only.
    Result Execute(std::string_view sql) {
        std::string text(sql);
        return Exchange([&] { return PQsendQuery(conn_, text.c_str()); });
    }

    Result Run(const char* statement, std::initializer_list<std::string> values) {
        std::vector<const char*> params;
        for (const auto& value : values) params.push_back(value.c_str());
        auto send = [&] {
            return PQsendQueryPrepared(conn_, statement, static_cast<int>(params.size()),
                                       params.data(), nullptr, nullptr, 0);
        };
        bool reused = !fresh_;
        fresh_ = false;
        try {
            return Exchange(send);
        } catch (const Dropped& dropped) {
            if (!reused) throw StorageError(dropped.what());
        }
        Open();
        fresh_ = false;
        return Exchange(send);
    }

    void PrepareStatements() {
        for (const auto& statement : kStatements) {
            auto prepare = [&] {
                return PQsendPrepare(conn_, statement.name, statement.sql, 0, nullptr);
            };
            Exchange(prepare);
        }
    }

  private:
    // The server closed the connection: worth one more try on a new one.
    struct Dropped : StorageError {
        using StorageError::StorageError;
    };

    void Open() {
        Close();
        std::string connect = std::to_string(connectSeconds_);
        // Ours first: a setting in the URL wins over them.
        const char* keys[] = {
            "connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
            "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
        const char* values[] = {connect.c_str(), "1",          "30",   "10", "3",
                                "20000",         url_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names the host and the failure, never the password.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            Close();
            throw StorageError(OneLine(message));
        }
        PQsetnonblocking(conn_, 1);
        fresh_ = true;
        Execute("SET statement_timeout = " + std::to_string(statementMs_) +
                "; SET lock_timeout = " + std::to_string(statementMs_));
        if (prepare_) PrepareStatements();
    }

    void Close() {
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
    }

    // Sends with `send`, then reads every result until the last; the first failure is thrown.
    template <class Send> Result Exchange(const Send& send) {
        if (!conn_) throw StorageError("PostgreSQL: not connected");
        auto deadline = Clock::now() + std::chrono::milliseconds(statementMs_ + 1000);
        if (!send()) Fail();
        int flushed;
        while ((flushed = PQflush(conn_)) == 1) Wait(POLLOUT | POLLIN, deadline);
        if (flushed < 0) Fail();
        std::unique_ptr<PGresult, ClearResult> kept;
        std::string error;
        for (;;) {
            while (PQisBusy(conn_)) {
                Wait(POLLIN, deadline);
                if (!PQconsumeInput(conn_)) Fail();
            }
            PGresult* next = PQgetResult(conn_);
            if (!next) break;
            auto status = PQresultStatus(next);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty())
                error = PQresultErrorMessage(next);
            kept.reset(next);
        }
        if (!error.empty()) {
            if (PQstatus(conn_) != CONNECTION_OK) throw Dropped(OneLine(error));
            throw StorageError(OneLine(error));
        }
        if (!kept) throw StorageError("PostgreSQL: no result");
        return Result(kept.release());
    }

    void Wait(short events, Clock::time_point deadline) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd descriptor{PQsocket(conn_), events, 0};
        int ready = left > 0 ? ::poll(&descriptor, 1, static_cast<int>(left)) : 0;
        if (ready == 0) {
            Close();
            throw StorageError("PostgreSQL did not answer within " +
                               std::to_string(statementMs_ + 1000) + " ms");
        }
    }

    [[noreturn]] void Fail() {
        std::string message = OneLine(PQerrorMessage(conn_));
        if (PQstatus(conn_) != CONNECTION_OK) throw Dropped(message);
        throw StorageError(message);
    }

    std::string url_;
    int connectSeconds_;
    int statementMs_;
    bool prepare_;
    PGconn* conn_ = nullptr;
    bool fresh_ = false;
};

// Several servers may start at once on a fresh database: the lock lets one create or
// migrate the schema while the others wait.
void PrepareSchema(Connection& connection) {
    connection.Execute("BEGIN");
    try {
        connection.Execute("SELECT pg_advisory_xact_lock(4242015)");
        connection.Execute(kBaseSchema.postgres);
        std::int64_t found =
            connection.Execute("SELECT max(version) FROM korvanta_schema").Int(0, 0);
        if (found == 0) {
            connection.Execute("INSERT INTO korvanta_schema (version) VALUES (1)");
            found = 1;
        }
        if (found > kSchemaVersion)
            throw StorageError("the database has schema version " + std::to_string(found) +
                               "; this server knows version " + std::to_string(kSchemaVersion));
        for (const auto& step : kMigrations) {
            if (step.version <= found) continue;
            connection.Execute(step.postgres);
            connection.Execute("UPDATE korvanta_schema SET version = " +
                               std::to_string(step.version));
        }
        connection.Execute("COMMIT");
    } catch (...) {
        try {
            connection.Execute("ROLLBACK");
        } catch (const StorageError&) {
            // The connection itself failed; closing it ends the transaction.
        }
        throw;
    }
}

class PostgresStorage final : public Storage {
  public:
    PostgresStorage(const std::string& url, const StorageSettings& settings,
                    std::vector<std::unique_ptr<Connection>> connections)
        : url_(url), pool_(std::move(connections)), ping_(url, 2, settings.pingTimeoutMs) {}

    bool IssueCheck(const CheckIssue& issue) override {
        auto connection = Borrow();
        if (++issued_ % 64 == 1)
            connection->Run("forget_checks", {std::to_string(issue.forgetBefore)});
        return connection
                   ->Run("issue",
                         {issue.p, std::to_string(issue.now), issue.network,
                          std::to_string(issue.forgetBefore), std::to_string(issue.networkQuota)})
                   .Changed() == 1;
    }

    std::optional<std::int64_t> SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                                                   const StoredResult& result) override {
        auto connection = Borrow();
        std::string country = result.country;
        for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // One statement: the check value is spent exactly when the row is stored.
        Result stored = connection->Run(
            "spend_and_store", {p, std::to_string(issuedSince), result.name, result.country,
                                std::to_string(result.score), std::to_string(result.at),
                                std::to_string(PeriodStart(Period::Week, result.at)),
                                std::to_string(PeriodStart(Period::Month, result.at)), country});
        if (stored.Rows() != 1) return std::nullopt;
        ++generation_;
        return stored.Int(0, 0);
    }

    std::optional<std::int64_t> Rank(const StoredResult& stored, int most) override {
        std::int64_t ahead =
            Borrow()
                ->Run("rank", {std::to_string(stored.score), std::to_string(stored.at),
                               std::to_string(stored.id), std::to_string(most)})
                .Int(0, 0);
        if (ahead >= most) return std::nullopt;
        return ahead + 1;
    }

    std::uint64_t Generation() const override { return generation_; }

    std::vector<StoredResult> Best(const TableQuery& query) override {
        std::string name = query.period == Period::Week    ? "best_week"
                           : query.period == Period::Month ? "best_month"
                                                           : "best_all";
        std::string country = query.country;
        for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!country.empty()) name += "_country";
        auto connection = Borrow();
        std::string limit = std::to_string(query.limit), start = std::to_string(query.start);
        bool all = query.period == Period::All;
        Result rows = all && country.empty() ? connection->Run(name.c_str(), {limit})
                      : all                  ? connection->Run(name.c_str(), {limit, country})
                      : country.empty()      ? connection->Run(name.c_str(), {limit, start})
                                        : connection->Run(name.c_str(), {limit, start, country});
        std::vector<StoredResult> best;
        for (int row = 0; row < rows.Rows(); ++row) best.push_back(rows.Stored(row));
        return best;
    }

    bool Allow(const std::string& kind, const std::string& key, std::int64_t now,
               const RateLimits& limits) override {
        auto connection = Borrow();
        if (++counted_ % 256 == 1)
            connection->Run("forget_limits",
                            {std::to_string(now - limits.windowSeconds), std::to_string(now)});
        Result row = connection->Run(
            "allow", {kind, key, std::to_string(now), std::to_string(limits.windowSeconds),
                      std::to_string(limits.perWindow), std::to_string(limits.refusalSeconds)});
        return row.Int(0, 1) <= now && row.Int(0, 0) <= limits.perWindow;
    }

    std::vector<Ban> Bans() override {
        Result rows = Borrow()->Run("bans", {});
        std::vector<Ban> bans;
        for (int row = 0; row < rows.Rows(); ++row)
            bans.push_back({rows.Text(row, 0), rows.Text(row, 1)});
        return bans;
    }

    void Ping() override {
        std::lock_guard lock(pingMutex_);
        ping_.EnsureOpen();
        ping_.Run("ping", {});
    }

    std::int64_t ResultCount() override { return Borrow()->Run("count", {}).Int(0, 0); }

    std::vector<StoredResult> Latest(int limit) override {
        Result rows = Borrow()->Run("latest", {std::to_string(limit)});
        std::vector<StoredResult> latest;
        for (int row = 0; row < rows.Rows(); ++row) latest.push_back(rows.Stored(row));
        return latest;
    }

    bool Remove(std::int64_t id) override {
        return Borrow()->Run("remove", {std::to_string(id)}).Changed() > 0;
    }

    void AddBan(const Ban& ban, std::int64_t now) override {
        Borrow()->Run("ban", {ban.kind, ban.value, std::to_string(now)});
    }

    std::int64_t Prune(std::int64_t before) override {
        return Borrow()->Run("prune", {std::to_string(before)}).Changed();
    }

    // pg_dump's own format (restored with pg_restore); open check values and rate limits
    // are left out, they are of the moment.
    void Backup(const std::string& file) override {
        if (std::filesystem::exists(file)) throw StorageError(file + " exists already");
        std::vector<std::string> args = {"pg_dump", "--format=custom", "--no-unlogged-table-data",
                                         "--file=" + file, "--dbname=" + url_};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "pg_dump", nullptr, nullptr, argv.data(), environ) != 0)
            throw StorageError("cannot run pg_dump (Debian's postgresql-client)");
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw StorageError("pg_dump failed");
    }

    void LogAdminAction(const std::string& action, std::int64_t now) override {
        Borrow()->Run("log", {std::to_string(now), action});
    }

  private:
    ConnectionPool<Connection>::Lease Borrow() {
        auto connection = pool_.Borrow();
        connection->EnsureOpen();
        return connection;
    }

    std::string url_;
    ConnectionPool<Connection> pool_;
    std::mutex pingMutex_;
    Connection ping_;
    std::atomic<std::uint64_t> generation_{0}, issued_{0}, counted_{0};
};

} // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url,
                                             const StorageSettings& settings) {
    std::vector<std::unique_ptr<Connection>> open;
    {
        // The schema first, on a connection of its own: the statements need it.
        Connection setup(url, settings.connectTimeoutSeconds, 600000, false);
        PrepareSchema(setup);
    }
    for (int i = 0; i < std::max(settings.connections, 1); ++i)
        open.push_back(std::make_unique<Connection>(url, settings.connectTimeoutSeconds,
                                                    settings.statementTimeoutMs));
    return std::make_unique<PostgresStorage>(url, settings, std::move(open));
}

} // namespace scoreserver
