/*
 * Keeps check values and results in PostgreSQL, where several server processes may share one
 * database. OpenPostgresStorage has the first connection settle the schema before the others
 * prepare their statements, which name its tables. After that an operation borrows a connection,
 * runs a prepared statement by name and copies what it needs out of the libpq result. Failures
 * reported by libpq surface as StorageError. The generation counter lives in this process, so it
 * does not move when another server stores a result.
 */
#include "postgres_storage.h"

#include "connection_pool.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace scoreserver {

namespace {

// Several servers may start at once on a fresh database: the lock lets one create the schema.
constexpr const char* kSchema = R"(
SELECT pg_advisory_xact_lock(4242015);
CREATE TABLE IF NOT EXISTS korvanta_schema (version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS results (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS results_rank ON results (score DESC, at, id);
CREATE TABLE IF NOT EXISTS checks (p TEXT PRIMARY KEY, issued BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS checks_issued ON checks (issued);
)";

// name is what Run is given. PrepareStatements passes no parameter types, so the casts in the SQL,
// such as $1::bigint, settle them.
struct Prepared {
    const char* name;
    const char* sql;
};

// Statements prepared on every connection; values only ever travel as parameters.
constexpr std::array kStatements = {
    Prepared{"version", "SELECT max(version) FROM korvanta_schema"},
    Prepared{"set_version", "INSERT INTO korvanta_schema (version) VALUES ($1::integer)"},
    Prepared{"issue", "WITH forgotten AS (DELETE FROM checks WHERE issued < $3::bigint)"
                      " INSERT INTO checks (p, issued) VALUES ($1::text, $2::bigint)"},
    Prepared{"spend_and_store",
             "WITH spent AS (DELETE FROM checks WHERE p = $1::text AND issued >= $2::bigint"
             " RETURNING p) INSERT INTO results (name, country, score, at)"
             " SELECT $3::text, $4::text, $5::bigint, $6::bigint FROM spent"},
    Prepared{"best",
             "SELECT name, country, score, at FROM results"
             " WHERE at >= $1::bigint AND ($2::text = '' OR lower(country) = lower($2::text))"
             " ORDER BY score DESC, at ASC, id ASC LIMIT $3::integer"},
    Prepared{"count", "SELECT count(*) FROM results"},
};

struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};

// Owns a PGresult and frees it with PQclear. Text copies by length, so the strings it returns stay
// valid after the result is gone.
class Result {
  public:
    explicit Result(PGresult* result) : owned_(result), result_(result) {}
    PGresult* get() const { return result_; }
    int Rows() const { return PQntuples(result_); }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
    }
    std::int64_t Int(int row, int column) const {
        // An SQL NULL reads as 0. PrepareSchema relies on this: max(version) over an empty table
        // yields one row holding NULL.
        return PQgetisnull(result_, row, column) ? 0 : std::stoll(Text(row, column));
    }

  private:
    std::unique_ptr<PGresult, ClearResult> owned_;
    PGresult* result_;
};

class Connection {
  public:
    explicit Connection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        // PQconnectdb can return null when memory runs out, and PQstatus then reports a bad
        // connection. The message is copied before PQfinish frees it, and PQfinish is called here
        // because a constructor that throws gets no destructor call.
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names the host and the failure, never the password.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StorageError("PostgreSQL: " + message);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { PQfinish(conn_); }

    void PrepareStatements() {
        for (const auto& statement : kStatements)
            Check(PQprepare(conn_, statement.name, statement.sql, 0, nullptr), PGRES_COMMAND_OK);
    }

    // Fixed texts of our own only.
    void Execute(const char* sql) { Check(PQexec(conn_, sql), PGRES_COMMAND_OK, PGRES_TUPLES_OK); }

    // The pointers in params refer into values, which live until the call ends. With no lengths or
    // formats given, libpq reads each parameter as null-terminated text.
    Result Run(const char* statement, std::initializer_list<std::string> values) {
        std::vector<const char*> params;
        for (const auto& value : values) params.push_back(value.c_str());
        return Check(PQexecPrepared(conn_, statement, static_cast<int>(params.size()),
                                    params.data(), nullptr, nullptr, 0),
                     PGRES_COMMAND_OK, PGRES_TUPLES_OK);
    }

    // A connection the server dropped is opened again once before the operation fails.
    void ReconnectIfBroken() {
        if (PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        // PQreset opens a new session, and prepared statements belong to a session, so they have
        // to be prepared again before use.
        PrepareStatements();
    }

  private:
    Result Check(PGresult* raw, ExecStatusType ok, ExecStatusType alsoOk = PGRES_COMMAND_OK) {
        // Takes ownership before the status is tested, so the result is freed when this throws.
        Result result(raw);
        auto status = PQresultStatus(raw);
        if (!raw || (status != ok && status != alsoOk))
            throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        return result;
    }

    PGconn* conn_;
};

// Creates the schema or accepts an existing one whose version is kSchemaVersion. It all runs in
// one transaction because the advisory lock at the top of kSchema lasts until the transaction
// ends; another server starting meanwhile waits there.
void PrepareSchema(Connection& connection) {
    connection.Execute("BEGIN");
    try {
        connection.Execute(kSchema);
        // Needs the tables created just above. The prepared statements belong to the session and
        // outlast the transaction.
        connection.PrepareStatements();
        std::int64_t found = connection.Run("version", {}).Int(0, 0);
        if (found == 0) {
            connection.Run("set_version", {std::to_string(kSchemaVersion)});
        } else if (found != kSchemaVersion) {
            throw StorageError("the database has schema version " + std::to_string(found) +
                               "; this server knows version " + std::to_string(kSchemaVersion));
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
    explicit PostgresStorage(std::vector<std::unique_ptr<Connection>> connections)
        : pool_(std::move(connections)) {}

    // Forgets and issues in one statement: the DELETE takes effect although the INSERT does not
    // read its rows.
    void IssueCheck(const std::string& p, std::int64_t now, std::int64_t forgetBefore) override {
        auto connection = Borrow();
        connection->Run("issue", {p, std::to_string(now), std::to_string(forgetBefore)});
    }

    // p is the primary key of checks, so the DELETE inside the statement yields one row or none,
    // and the INSERT stores as many. With issuedSince 1100, a value issued at 1000 matches nothing
    // and no result is stored. Of two calls with the same p, the second finds the value gone.
    bool SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                            const StoredResult& result) override {
        auto connection = Borrow();
        // One statement: the check value is spent exactly when the row is stored.
        Result stored = connection->Run(
            "spend_and_store", {p, std::to_string(issuedSince), result.name, result.country,
                                std::to_string(result.score), std::to_string(result.at)});
        bool spent = std::string_view(PQcmdTuples(stored.get())) == "1";
        // Raised only after the statement has completed, so whoever sees the new number can
        // already read the row.
        if (spent) ++generation_;
        return spent;
    }

    std::uint64_t Generation() const override { return generation_; }

    // An empty country turns the filter off. Equal scores are ordered by earlier time and then by
    // lower id, so their order is fixed.
    std::vector<StoredResult> Best(const TableQuery& query) override {
        auto connection = Borrow();
        Result rows = connection->Run(
            "best", {std::to_string(query.since), query.country, std::to_string(query.limit)});
        std::vector<StoredResult> best;
        for (int row = 0; row < rows.Rows(); ++row)
            best.push_back(
                {rows.Text(row, 0), rows.Text(row, 1), rows.Int(row, 2), rows.Int(row, 3)});
        return best;
    }

    std::int64_t ResultCount() override { return Borrow()->Run("count", {}).Int(0, 0); }

  private:
    ConnectionPool<Connection>::Lease Borrow() {
        auto connection = pool_.Borrow();
        connection->ReconnectIfBroken();
        return connection;
    }

    ConnectionPool<Connection> pool_;
    std::atomic<std::uint64_t> generation_{0};
};

} // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url, int connections) {
    std::vector<std::unique_ptr<Connection>> open;
    // At least one connection is opened, even if connections is 0 or less. If a later one fails,
    // the vector closes those already open.
    for (int i = 0; i < std::max(connections, 1); ++i) {
        open.push_back(std::make_unique<Connection>(url));
        if (i == 0)
            PrepareSchema(*open.back());
        else
            open.back()->PrepareStatements();
    }
    return std::make_unique<PostgresStorage>(std::move(open));
}

} // namespace scoreserver
