/*
 * Keeps the service's results, names, bans, recorded runs and archives in one SQLite file. Changes
 * go through Write, whose group commit runs each in a savepoint of its own on the single writer
 * connection, while most lookups borrow a reader from a pool of connections that hold the same
 * prepared statements. Open check values, rate limiters and the runs held by verifiers live in
 * memory, each under its own mutex. The schema is prepared on a separate connection first, since
 * the statements cannot be prepared without their tables. A generation counter moves after writes
 * that can change what the boards show.
 */
#include "sqlite_storage.h"

#include "check_store.h"
#include "connection_pool.h"
#include "digest.h"
#include "group_commit.h"
#include "schema.h"
#include "shared_sql.h"
#include "sqlite_checkpointer.h"
#include "sqlite_log_sync.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace scoreserver {

namespace {

// How long SQLite retries on another connection's lock before a statement fails as busy: five
// seconds.
constexpr int kBusyTimeoutMs = 5000;

// A prepared statement, reset after every use so it can run again.
class Statement {
  public:
    // Throws when the text does not fit the schema, for example when a table is missing. The
    // persistent flag tells SQLite that the statement will be kept for long. The connection must
    // outlive the statement, which also reads its error messages from there.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    // Parameters count from 1. SQLite refuses to bind while a statement stands on a row, so a
    // caller that stops early has to call Reset before the next use. Each Bind returns the
    // statement, so that calls can be chained up to Run, Step or Value.
    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        // SQLite takes a copy at once, so the text may be a temporary, as it is in the string_view
        // variant below.
        Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, std::string_view value) { return Bind(index, std::string(value)); }
    Statement& BindBlob(int index, const std::string& bytes) {
        // Not copied, to spare a second copy of a whole recording: the bytes must stay alive and
        // unchanged until the statement has run. The pointer stays bound after Run, so the next
        // use has to bind this parameter again before stepping.
        Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_STATIC));
        return *this;
    }
    // True while a row is ready.
    bool Step() {
        // Resets itself at the last row and on an error, but keeps its bindings. A caller that
        // stops at a row must call Reset, or the statement keeps its read open and the log cannot
        // start over past it. After an error the reset reports the same error again, so Fail still
        // finds its message.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    // Steps to the end and drops any rows.
    void Run() {
        while (Step()) {
        }
    }
    // The first column of the first row (0 without one), the statement reset.
    std::int64_t Value() {
        // The column is read before the reset, which ends the row's life. NULL also reads as 0, as
        // max() over an empty table gives.
        std::int64_t value = Step() ? Int(0) : 0;
        Reset();
        return value;
    }
    // Clears the bindings too, so a parameter left unbound next time is NULL and not the last
    // caller's value.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        // The text is fetched before its length, since fetching may convert the value and change
        // its size. NULL becomes an empty string; IsNull tells the two apart.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    std::string Blob(int column) const {
        const void* bytes = sqlite3_column_blob(stmt_, column);
        return bytes ? std::string(static_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                     : std::string();
    }
    // The columns of RESULT_COLUMNS.
    StoredResult Result() const {
        // The values stand in the order of StoredResult's fields, not in that of the columns: the
        // id, column 0, comes fifth. A change to RESULT_COLUMNS has to be followed here and in
        // VerifiedRecording, which reads the column after these. A state name that cannot be
        // parsed reads as NoRun.
        return {Text(1),          Text(2),
                Int(3),           Int(4),
                Int(0),           ParseCheckState(Text(5)).value_or(CheckState::NoRun),
                OriginOf(Int(6)), KeyOfPlayer(Text(7)),
                Int(8),           Int(9),
                Text(10),         Text(11),
                Int(12),          Int(13),
                Int(14) != 0};
    }
    static Origin OriginOf(std::int64_t value) {
        // Keeps the cast within 0 to 3, whatever the row holds: 7 becomes 3 and -1 becomes 0.
        return static_cast<Origin>(std::clamp<std::int64_t>(value, 0, 3));
    }

  private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() const {
        // The message belongs to the connection's last call, so this has to run before another
        // call on the same connection.
        throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One open database handle with its busy timeout and, when it may write, its journal mode and sync
// level. It is opened without SQLite's own mutex, so its users must see to it that one thread at a
// time uses it: the writer has connectionMutex_, the ping connection pingMutex_, and a reader
// belongs to whoever borrowed it.
class Connection {
  public:
    explicit Connection(const std::string& path,
                        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        bool fullSync = true) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails, to carry the message. It
            // is closed here because the destructor does not run after a constructor throws.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Acknowledged results survive a power loss: every commit is synced, by SQLite (FULL)
        // or, for the server's writer, by the group commit after the commit (NORMAL).
        if (flags & SQLITE_OPEN_READWRITE)
            Execute(fullSync ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                             : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db_); }

    // Only for fixed texts of our own; values always go through a Statement.
    void Execute(std::string_view sql) {
        // A string_view need not end in a zero byte, which sqlite3_exec needs.
        std::string text(sql);
        char* error = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is SQLite's own allocation: it is copied first and then freed with
            // sqlite3_free.
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StorageError("SQLite: " + message);
        }
    }
    sqlite3* Handle() const { return db_; }
    bool InWal() const {
        Statement mode(db_, "PRAGMA journal_mode");
        bool wal = mode.Step() && mode.Text(0) == "wal";
        mode.Reset();
        return wal;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Creates the schema on first start and brings an older one up to date.
void PrepareSchema(Connection& connection) {
    // Takes the write lock at once, so of two processes that start together the second waits and
    // then finds the schema the first one left.
    connection.Execute("BEGIN IMMEDIATE");
    try {
        connection.Execute(kBaseSchema.sqlite);
        // An empty version table gives NULL, which Value reads as 0: a database made just now.
        std::int64_t found =
            Statement(connection.Handle(), "SELECT max(version) FROM korvanta_schema").Value();
        if (found == 0) {
            Statement(connection.Handle(), "INSERT INTO korvanta_schema (version) VALUES (1)")
                .Run();
            // A new database starts at version 1 and then takes the same steps as an old one, so
            // there is one path to the current schema.
            found = 1;
        }
        // Thrown inside the transaction, so a database of a newer server is left as it was.
        if (found > kSchemaVersion)
            throw StorageError("the database has schema version " + std::to_string(found) +
                               "; this server knows version " + std::to_string(kSchemaVersion));
        for (const auto& step : kMigrations) {
            // Steps run in the order kMigrations lists them: a database at version 2 skips those
            // up to 2 and runs the later ones. All share one transaction, so a failing step takes
            // back the ones before it and the version with them.
            if (step.version <= found) continue;
            for (std::string_view text : step.Texts(false))
                if (!text.empty()) connection.Execute(text);
            Statement(connection.Handle(), "UPDATE korvanta_schema SET version = ?1")
                .Bind(1, step.version)
                .Run();
        }
        connection.Execute("COMMIT");
    } catch (...) {
        // The result is ignored on purpose, so that the caller sees the first error and not one
        // from the rollback.
        sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The best-results statement of each filter; each reads its own index in rank order (the
// verified results' partial indexes when only they are shown), of the results that are no
// daily game's. Each player's best comes from the bests table, its kind being the period's
// number (0 a week, 1 a month, 2 all).
std::string BestSql(Period period, bool country, bool verified, bool eachPlayer) {
    // The parameters keep their numbers in each variant: ?1 the period's start, ?2 the country, ?3
    // the limit. Best can so bind by number and leave out what a text does not use. For all time
    // ?1 has to be 0 here, the period under which RankSql looks for kind 2.
    if (eachPlayer)
        return "SELECT " RESULT_COLUMNS_OF_R " FROM bests b JOIN results r ON r.id = b.result_id"
               " WHERE b.kind = " +
               std::to_string(static_cast<int>(period)) +
               " AND b.verified = " + (verified ? "1" : "0") + " AND b.period = ?1" +
               (country ? " AND b.country_key = ?2" : "") +
               " ORDER BY b.score DESC, b.at ASC, b.result_id ASC LIMIT ?3";
    // Starts with one condition, so the first always follows WHERE. All time with no filter gives
    // "WHERE origin <> 3 ORDER BY ... LIMIT ?3", with no ?1 or ?2 in it.
    std::vector<std::string> where = {"origin <> 3"};
    if (period == Period::Week) where.push_back("week = ?1");
    if (period == Period::Month) where.push_back("month = ?1");
    if (country) where.push_back("country_key = ?2");
    if (verified) where.push_back("check_state = 'verified'");
    std::string sql = "SELECT " RESULT_COLUMNS " FROM results";
    for (size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
    return sql + " ORDER BY score DESC, at ASC, id ASC LIMIT ?3";
}

// The other players' all-time bests ahead of a result (a higher score, or the same one
// earlier): every best ahead, counted up to ?4 on the rank index alone (it holds no player),
// less the player's own ($5) when that is ahead.
std::string RankSql(bool verified) {
    // Say a result has 500 points, its player's best is 700, and others have 600 and an earlier
    // 500. Two bests are higher and one is equal but earlier, which makes 3; less the player's own
    // that is 2 ahead, so place 3.
    std::string bests = std::string("FROM bests WHERE kind = 2 AND verified = ") +
                        (verified ? "1" : "0") + " AND period = 0 AND ";
    return "SELECT (SELECT count(*) FROM (SELECT 1 " + bests +
           "score > ?1 LIMIT ?4)) + (SELECT count(*) FROM (SELECT 1 " + bests +
           "score = ?1 AND (at < ?2 OR (at = ?2 AND result_id < ?3)) LIMIT ?4))"
           " - (SELECT count(*) " +
           bests +
           "player = ?5 AND (score > ?1 OR (score = ?1 AND (at < ?2 OR (at = ?2 AND result_id < "
           "?3)))))";
}

// Every statement the server runs, prepared once on its one connection.
struct Statements {
    // Needs the complete schema, as a single statement that cannot be prepared throws and the
    // connection's owner is not built. Both the writer and each reader get the full set, though a
    // reader runs just the reading ones; this way the code that uses a statement is the same on
    // either.
    explicit Statements(sqlite3* db)
        : store(db, "INSERT INTO results (name, country, score, at, week, month, country_key,"
                    " check_hash, check_state, origin, player, game, issued, game_signature,"
                    " digest, day, daily_seed, ranked) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
                    " ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"),
          nameOwner(db, "SELECT pk FROM names WHERE name_key = ?1"),
          claimName(db, "INSERT INTO names (name_key, pk, at) VALUES (?1, ?2, ?3)"
                        " ON CONFLICT DO NOTHING"),
          releaseName(db, "DELETE FROM names WHERE name_key = ?1"),
          gameStored(db, "SELECT count(*) FROM results WHERE player = ?1 AND game = ?2"
                         " AND origin <> 0"),
          playerResults(db, "SELECT " RESULT_COLUMNS " FROM results WHERE player = ?1"
                            " ORDER BY score DESC, at ASC, id ASC LIMIT ?2"),
          playerVerified(db, "SELECT " RESULT_COLUMNS " FROM results WHERE player = ?1"
                             " AND check_state = 'verified'"
                             " ORDER BY score DESC, at ASC, id ASC LIMIT ?2"),
          reserveGames(db, "UPDATE game_numbers SET next = next + ?1 RETURNING next - ?1"),
          recordKey(db, "INSERT INTO service_key (one, public_key) VALUES (1, ?1)"
                        " ON CONFLICT DO NOTHING"),
          recordedKey(db, "SELECT public_key FROM service_key LIMIT 1"),
          spentOn(db, "SELECT " RESULT_COLUMNS " FROM results WHERE check_hash = ?1"),
          count(db, "SELECT count(*) FROM results"), bans(db, "SELECT kind, value FROM bans"),
          ping(db, "SELECT count(*) FROM korvanta_schema"),
          latest(db, "SELECT " RESULT_COLUMNS " FROM results ORDER BY id DESC LIMIT ?1"),
          remove(db, "DELETE FROM results WHERE id = ?1"),
          ban(db, "INSERT INTO bans (kind, value, at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING"),
          prune(db, kPruneSql), log(db, "INSERT INTO admin_log (at, action) VALUES (?1, ?2)"),
          saveCheck(db, "INSERT OR REPLACE INTO checks (p, issued, network) VALUES (?1, ?2, ?3)"),
          openChecks(db, "SELECT p, issued, network FROM checks"),
          clearChecks(db, "DELETE FROM checks"), begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
          rollback(db, "ROLLBACK"), savepoint(db, "SAVEPOINT w"), release(db, "RELEASE w"),
          rollbackTo(db, "ROLLBACK TO w"),
          runOf(db, "SELECT r.id, r.at, runs.digest, r.origin, r.digest, r.player FROM results r"
                    " LEFT JOIN runs ON runs.result_id = r.id WHERE r.check_hash = ?1"),
          keepRun(db, "INSERT INTO runs (result_id, recording, digest, uploaded, frames)"
                      " VALUES (?1, ?2, ?3, ?4, ?5)"),
          queueRun(db, "INSERT OR IGNORE INTO run_queue (result_id, queued, due, network, player)"
                       " VALUES (?1, ?2, ?3, ?4, ?5)"),
          // Behind every run queued: an operator's reverify, or a run tried again.
          queueLast(db, "INSERT OR IGNORE INTO run_queue (result_id, queued, due) VALUES"
                        " (?1, ?2, max(?3, coalesce((SELECT max(due) FROM run_queue), 0) + 1))"),
          setState(db, "UPDATE results SET check_state = ?2 WHERE id = ?1"),
          queued(db, "SELECT q.result_id, q.due, runs.frames FROM run_queue q"
                     " LEFT JOIN runs ON runs.result_id = q.result_id"
                     " ORDER BY q.due, q.result_id LIMIT ?1"),
          job(db, "SELECT r.score, runs.recording, q.tries, r.origin, r.player, r.game, r.issued,"
                  " r.game_signature, r.at, r.day, r.daily_seed, runs.frames, q.due"
                  " FROM run_queue q"
                  " JOIN runs ON runs.result_id = q.result_id JOIN results r ON r.id = q.result_id"
                  " WHERE q.result_id = ?1"),
          postpone(db, "UPDATE run_queue SET queued = ?2, tries = tries + 1,"
                       " due = max(?3, (SELECT max(due) FROM run_queue) + 1) WHERE result_id = ?1"),
          standing(db,
                   "SELECT max((SELECT coalesce(max(due), 0) FROM run_queue WHERE network = ?1),"
                   " (SELECT coalesce(max(due), 0) FROM run_queue"
                   " WHERE ?2 <> '' AND player = ?2)),"
                   " (SELECT coalesce(min(due), 0) FROM run_queue),"
                   " (SELECT count(*) FROM run_queue WHERE due <= ?3),"
                   " (SELECT count(*) FROM runs WHERE checked >= ?4)"),
          judge(db, "UPDATE runs SET verdict = ?2, checked = ?3,"
                    " verifications = verifications + 1 WHERE result_id = ?1"),
          unqueue(db, "DELETE FROM run_queue WHERE result_id = ?1"),
          runState(db, "SELECT r.check_state FROM runs JOIN results r ON r.id = runs.result_id"
                       " WHERE runs.digest = ?1 ORDER BY runs.result_id DESC LIMIT 1"),
          verifiedRecording(db, "SELECT " RESULT_COLUMNS_OF_R ", runs.recording FROM runs"
                                " JOIN results r ON r.id = runs.result_id"
                                " WHERE runs.result_id = ?1 AND r.check_state = 'verified'"),
          stateCounts(db, "SELECT check_state, count(*) FROM results GROUP BY check_state"),
          queueStatus(db,
                      "SELECT count(*), coalesce(min(q.queued), 0), coalesce(sum(runs.frames), 0),"
                      " coalesce(min(q.due), 0) FROM run_queue q"
                      " LEFT JOIN runs ON runs.result_id = q.result_id"),
          latestRuns(db, "SELECT runs.result_id, r.check_state, length(runs.recording),"
                         " runs.uploaded, runs.checked, runs.verifications,"
                         " q.result_id IS NOT NULL, runs.verdict FROM runs"
                         " JOIN results r ON r.id = runs.result_id"
                         " LEFT JOIN run_queue q ON q.result_id = runs.result_id"
                         " ORDER BY runs.uploaded DESC, runs.result_id DESC LIMIT ?1"),
          hasRun(db, "SELECT count(*) FROM runs JOIN results r ON r.id = runs.result_id"
                     " WHERE runs.result_id = ?1 AND r.origin <> 2"),
          claimDaily(db, kClaimDailySql), forgetDaily(db, kForgetDailySql),
          rankedDaily(db, kRankedDailySql), dailyBoard(db, kDailyBoardSql),
          dailyRank(db, kDailyRankSql), archiveKept(db, kArchiveKeptSql),
          keepPeriod(db, kKeepPeriodSql), keepAll(db, KeepPlacesSql(false, false).c_str()),
          keepVerified(db, KeepPlacesSql(false, true).c_str()),
          keepDay(db, KeepPlacesSql(true, true).c_str()), keptArchive(db, kKeptArchiveSql),
          runsQueued(db, kRunsQueuedSql), unarchived(db, kUnarchivedSql) {
        // Two rank statements and 3 * 2 * 2 * 2 = 24 board statements. Period::Day is not among
        // them: a day's board has a statement of its own.
        for (bool verified : {false, true}) {
            rank.emplace(verified, std::make_unique<Statement>(db, RankSql(verified).c_str()));
            for (Period period : {Period::Week, Period::Month, Period::All})
                for (bool country : {false, true})
                    for (bool eachPlayer : {false, true})
                        best.emplace(
                            std::tuple{period, country, verified, eachPlayer},
                            std::make_unique<Statement>(
                                db, BestSql(period, country, verified, eachPlayer).c_str()));
        }
    }

    Statement store, nameOwner, claimName, releaseName, gameStored, playerResults, playerVerified;
    Statement reserveGames, recordKey, recordedKey;
    Statement spentOn, count, bans, ping, latest, remove, ban, prune, log;
    Statement saveCheck, openChecks, clearChecks;
    Statement begin, commit, rollback, savepoint, release, rollbackTo;
    Statement runOf, keepRun, queueRun, queueLast, setState, queued, job, postpone;
    Statement standing, judge, unqueue;
    Statement runState, verifiedRecording;
    Statement stateCounts, queueStatus, latestRuns, hasRun;
    Statement claimDaily, forgetDaily, rankedDaily, dailyBoard, dailyRank;
    Statement archiveKept, keepPeriod, keepAll, keepVerified, keepDay, keptArchive, runsQueued;
    Statement unarchived;
    // By whether verified results alone count. Pointers, because a Statement can be neither copied
    // nor moved.
    std::map<bool, std::unique_ptr<Statement>> rank;
    // By period, country filter, verified only and each player's best, in the order in which Best
    // builds its key.
    std::map<std::tuple<Period, bool, bool, bool>, std::unique_ptr<Statement>> best;
};

// Works byte by byte; the cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 can be.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gathers, in one read, the latest due time among the runs queued from this network or player, the
// earliest in the queue, the number due by now, and the number of runs checked within the last
// kPaceSeconds. Due times are milliseconds and check times seconds, hence the division: 5500 ms is
// second 5. An empty player matches no one's runs. It takes the statements as an argument so that
// it can run on a reader or inside a write.
QueueStanding StandingOf(Statements& sql, const Submitter& submitter, std::int64_t nowMs) {
    auto& statement = sql.standing.Bind(1, submitter.network)
                          .Bind(2, submitter.player)
                          .Bind(3, nowMs)
                          .Bind(4, nowMs / 1000 - kPaceSeconds);
    QueueStanding standing;
    if (statement.Step())
        standing = {statement.Int(0), statement.Int(1), statement.Int(2), statement.Int(3)};
    statement.Reset();
    return standing;
}

// A connection for reads only, with every statement prepared on it.
struct Reader {
    Reader(const std::string& path, bool fullSync)
        : connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fullSync),
          sql(connection.Handle()) {}
    // Declared before the statements, so it is open when they are prepared and closes after they
    // are finalized.
    Connection connection;
    Statements sql;
};

std::vector<std::unique_ptr<Reader>> OpenReaders(const std::string& path,
                                                 const StorageSettings& settings) {
    std::vector<std::unique_ptr<Reader>> readers;
    // At least one reader and at most 64: a setting of 0 opens one, 200 opens 64.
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
        // Does not wait: a lock held elsewhere fails at once. The kernel drops the lock when the
        // process ends in any way, so a lock file left behind does not stop the next start.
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
    // The lock is tried before the database is opened. The writer starts with NORMAL syncing,
    // which the body then completes with a log sync of its own or raises to FULL. When
    // settings.server is off there is no lock, no checkpoint thread and no loading of check
    // values, as those belong to the serving process.
    SqliteStorage(const std::string& path, const StorageSettings& settings)
        : path_(path), serverLock_(settings.server ? std::make_unique<ServerLock>(path) : nullptr),
          connection_(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false),
          pingConnection_(path, SQLITE_OPEN_READONLY), sql_(connection_.Handle()),
          readers_(OpenReaders(path, settings)),
          ping_(pingConnection_.Handle(), "SELECT count(*) FROM korvanta_schema"),
          checks_(settings.maxOpenChecks) {
        // The writer's commits are synced by the group commit, outside SQLite's lock; without
        // a write-ahead log (a file system that has no shared memory) by SQLite itself.
        if (settings.fullSync) {
            if (connection_.InWal())
                logSync_ = std::make_unique<SqliteLogSync>(path);
            else
                connection_.Execute("PRAGMA synchronous=FULL");
        }
        // The missing lock doubles as the mark of a storage that does not serve.
        if (!serverLock_) return;
        checkpointer_ =
            std::make_unique<SqliteCheckpointer>(connection_.Handle(), path, settings.fullSync);
        // Reads the values the last server saved and empties the table in the same write. From
        // then on memory alone holds them, so after a crash a value already spent cannot come back
        // from the table.
        Write([this] {
            while (sql_.openChecks.Step())
                checks_.Put(
                    {sql_.openChecks.Text(0), sql_.openChecks.Text(2), sql_.openChecks.Int(1)});
            sql_.clearChecks.Run();
        });
    }

    // Saves the open check values while the members are all still alive, since Write needs the
    // connection, the statements and the group commit.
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

    // Spends the check value, stores the result and, if wanted, reads its place. The value leaves
    // checks_ and stands in beingSpent_ while the write runs, so checksMutex_ is not held through
    // a commit and other checks go on. A refused or failed write puts the value back.
    SpendOutcome SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                                    const StoredResult& result, const RankWanted& rank) override {
        std::optional<CheckStore::Open> spent;
        {
            // A second spend of a value being stored waits for the first to be committed,
            // so that a submission sent twice at once is known as sent again.
            std::unique_lock lock(checksMutex_);
            // After the wait there are two cases: the first try failed and the value is back to be
            // spent, or it was stored and the lookup by hash below finds its result.
            spending_.wait(lock, [&] { return !beingSpent_.contains(p); });
            spent = checks_.Spend(p, issuedSince);
            if (spent) beingSpent_.insert(p);
        }
        std::string hash = CheckHash(p);
        if (!spent) {
            // The value is not open. If a result was stored with it, that result is returned as
            // spentOn, so a repeated submission gets its first answer; if not, the outcome stays
            // empty.
            auto read = readers_.Borrow();
            read->sql.spentOn.Bind(1, hash);
            SpendOutcome outcome;
            if (read->sql.spentOn.Step()) outcome.spentOn = read->sql.spentOn.Result();
            read->sql.spentOn.Reset();
            return outcome;
        }
        // Ends the spend on each path. The value goes back under the same lock that takes it out
        // of beingSpent_, so a waiting second try does not see it missing from both.
        auto done = [&](bool stored) {
            std::lock_guard lock(checksMutex_);
            // Not stored: the value stays good for another try.
            if (!stored) checks_.Put(*spent);
            beingSpent_.erase(p);
            spending_.notify_all();
        };
        std::int64_t id = 0;
        StoreRefusal refusal = StoreRefusal::None;
        const std::string player = PlayerOf(result);
        // The new result's place, read on a reader while the log syncs (the writer is what
        // every submission waits for); a failed read fails the submission once it is stored.
        std::optional<std::int64_t> place;
        std::exception_ptr unranked;
        auto rankIt = [&] {
            // Nothing to rank without a stored row, and a limit of 0 or less means that no place
            // was asked for.
            if (id == 0 || refusal != StoreRefusal::None || rank.most <= 0) return;
            StoredResult stored = result;
            stored.id = id;
            try {
                place = Rank(stored, rank.most, rank.verifiedOnly);
            } catch (...) {
                // Kept for later, not thrown from here: the handler around Write puts the check
                // value back, which would be wrong for a result already committed.
                unranked = std::current_exception();
            }
        };
        try {
            // The checks and the insert run in one write, so no other write can claim the name or
            // store the game in between. The work captures locals by reference, which holds
            // because Write returns only when it is done with them.
            Write(rankIt, [&] {
                const std::string nameKey = NameKey(result.name);
                std::optional<std::string> holder;
                if (!nameKey.empty()) {
                    auto& owner = sql_.nameOwner.Bind(1, nameKey);
                    if (owner.Step()) holder = owner.Text(0);
                    owner.Reset();
                }
                // A name held by a key is refused to any other, and to a result with no key, whose
                // pk is empty.
                if (holder && *holder != result.pk) {
                    refusal = StoreRefusal::NameTaken;
                    return;
                }
                // One result for each game of a player. A result without an origin carries no game
                // number, so there is nothing to compare.
                if (result.origin != Origin::None &&
                    sql_.gameStored.Bind(1, player).Bind(2, result.game).Value() > 0) {
                    refusal = StoreRefusal::GameRanked;
                    return;
                }
                // Bindings outlive a run: a result of no player must not take the last one's
                // game, nor one of another day the last daily game's.
                sql_.store.Reset();
                // Week, month and the lower-case country are stored beside the result because the
                // boards filter on these columns directly.
                sql_.store.Bind(1, result.name)
                    .Bind(2, result.country)
                    .Bind(3, result.score)
                    .Bind(4, result.at)
                    .Bind(5, PeriodStart(Period::Week, result.at))
                    .Bind(6, PeriodStart(Period::Month, result.at))
                    .Bind(7, Lower(result.country))
                    .Bind(8, hash)
                    .Bind(9, CheckStateName(result.check))
                    .Bind(10, static_cast<std::int64_t>(result.origin))
                    .Bind(11, player);
                // What is not bound from here on is stored as NULL: 12 to 17 for a result with no
                // origin, and 16 and 17 for one that is not of a daily game.
                if (result.origin != Origin::None)
                    sql_.store.Bind(12, result.game)
                        .Bind(13, result.issued)
                        .Bind(14, result.gameSignature)
                        .Bind(15, result.digest);
                if (result.origin == Origin::Daily)
                    sql_.store.Bind(16, result.day).Bind(17, result.dailySeed);
                sql_.store.Bind(18, std::int64_t{result.ranked}).Run();
                // Read before the name is claimed, as another insert on this connection could
                // replace the number.
                id = sqlite3_last_insert_rowid(connection_.Handle());
                // The first signed result under a free name claims it, in the same savepoint: if
                // the claim throws, the result goes too.
                if (!holder && !result.pk.empty() && !nameKey.empty())
                    sql_.claimName.Bind(1, nameKey).Bind(2, result.pk).Bind(3, result.at).Run();
            });
        } catch (...) {
            done(false);
            throw;
        }
        // A refusal also gives the value back, so the player can send again, for example under
        // another name.
        done(refusal == StoreRefusal::None);
        if (refusal != StoreRefusal::None)
            return {std::nullopt, std::nullopt, std::nullopt, refusal};
        // Counted after the commit, so that whoever sees the new number and reads again finds the
        // new result.
        ++generation_;
        if (unranked) std::rethrow_exception(unranked);
        return {id, std::nullopt, place};
    }

    // The place is the number of other players' bests ahead, plus one. Each count stops at `most`
    // + 1, one more than is needed, because the player's own best may be among them and is taken
    // off: with a `most` of 10, eleven counted less one is still 10, and so no place. Four ahead
    // gives place 5.
    std::optional<std::int64_t> Rank(const StoredResult& stored, int most,
                                     bool verifiedOnly) override {
        auto read = readers_.Borrow();
        std::int64_t ahead = read->sql.rank.at(verifiedOnly)
                                 ->Bind(1, stored.score)
                                 .Bind(2, stored.at)
                                 .Bind(3, stored.id)
                                 .Bind(4, std::int64_t{most} + 1)
                                 .Bind(5, PlayerOf(stored))
                                 .Value();
        if (ahead >= most) return std::nullopt;
        return ahead + 1;
    }

    std::uint64_t Generation() const override { return generation_; }

    // Period::Day has no entry in the map, so a query for it throws from at(); days are read
    // through DailyBoard.
    std::vector<StoredResult> Best(const TableQuery& query) override {
        auto read = readers_.Borrow();
        auto& best = *read->sql.best.at(
            {query.period, !query.country.empty(), query.verifiedOnly, query.eachPlayer});
        // The all-time board over every result has no ?1; the one of each player's best does, as
        // it reads the period from the bests table.
        if (query.period != Period::All || query.eachPlayer) best.Bind(1, query.start);
        if (!query.country.empty()) best.Bind(2, Lower(query.country));
        best.Bind(3, std::int64_t{query.limit});
        std::vector<StoredResult> rows;
        while (best.Step()) rows.push_back(best.Result());
        best.Reset();
        return rows;
    }

    std::vector<StoredResult> PlayerResults(const std::string& player, int limit,
                                            bool verifiedOnly) override {
        auto read = readers_.Borrow();
        auto& statement = (verifiedOnly ? read->sql.playerVerified : read->sql.playerResults)
                              .Bind(1, player)
                              .Bind(2, std::int64_t{limit});
        std::vector<StoredResult> rows;
        while (statement.Step()) rows.push_back(statement.Result());
        statement.Reset();
        return rows;
    }

    // Moves the counter on and returns the first number of the range: with next at 100 and a count
    // of 50, the counter goes to 150 and the caller owns 100 to 149. Numbers the caller does not
    // use are not given out again.
    std::int64_t ReserveGameNumbers(std::int64_t count) override {
        std::int64_t first = 0;
        // SQLite makes the whole change on the first step, before it returns the row, so Value may
        // reset the statement after that one row.
        Write([&] { first = sql_.reserveGames.Bind(1, count).Value(); });
        // With no row to update nothing is returned, and Value gives 0.
        if (first < 1) throw StorageError("SQLite: no game numbers (game_numbers is empty)");
        return first;
    }

    // The first key recorded stays: a later insert does nothing, and the caller gets back the key
    // in the table, which it can compare with its own.
    std::string RecordServiceKey(const std::string& publicKey) override {
        std::string recorded;
        Write([&] {
            sql_.recordKey.Bind(1, publicKey).Run();
            auto& key = sql_.recordedKey;
            if (key.Step()) recorded = key.Text(0);
            key.Reset();
        });
        return recorded;
    }

    // A limiter is made at the first call for its kind, and that call's limits stay in force;
    // those passed later are not read. The lock covers the map alone: entries are not removed and
    // a map does not move them, so `found` stays good after the unlock, and the limiter must then
    // cope with several threads by itself.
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

    // Uses a connection and a lock of its own, so that a health check waits neither for a free
    // reader nor for the writer.
    void Ping() override {
        std::lock_guard lock(pingMutex_);
        if (ping_.Value() < 1) throw StorageError("SQLite: no schema version");
    }

    // The borrowed reader is held until the end of the statement, so it goes back to the pool
    // after the value is read.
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
            // Read inside the write, since the next statement that changes rows on this
            // connection, perhaps of another write in the batch, replaces the count.
            removed = sqlite3_changes(connection_.Handle()) > 0;
        });
        ++generation_;
        return removed;
    }

    void AddBan(const Ban& ban, std::int64_t now) override {
        Write([&] { sql_.ban.Bind(1, ban.kind).Bind(2, ban.value).Bind(3, now).Run(); });
    }

    bool ReleaseName(const std::string& name) override {
        bool released = false;
        Write([&] {
            sql_.releaseName.Bind(1, Lower(name)).Run();
            released = sqlite3_changes(connection_.Handle()) > 0;
        });
        return released;
    }

    std::int64_t Prune(std::int64_t before) override {
        std::int64_t removed = 0;
        Write([&] {
            sql_.prune.Bind(1, before).Run();
            // Counts the results deleted by the statement itself, not rows that triggers or
            // foreign keys remove along with them.
            removed = sqlite3_changes(connection_.Handle());
        });
        ++generation_;
        return removed;
    }

    // Copies the whole database into a new file. It holds the writer's lock for the time of the
    // copy, so writes wait until it ends, while readers go on. Opening the target creates the
    // file, which is why the check for an existing one comes first.
    void Backup(const std::string& file) override {
        if (std::filesystem::exists(file)) throw StorageError(file + " exists already");
        Connection target(file);
        std::lock_guard lock(connectionMutex_);
        sqlite3_backup* backup =
            sqlite3_backup_init(target.Handle(), "main", connection_.Handle(), "main");
        // SQLite leaves the error of a failed start on the target connection, not on the source.
        if (!backup) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(target.Handle()));
        // -1 copies all pages in one step. The backup is finished before the result is looked at,
        // so that it is freed on failure too.
        int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw StorageError(std::string("SQLite backup: ") + sqlite3_errstr(rc));
    }

    void LogAdminAction(const std::string& action, std::int64_t now) override {
        Write([&] { sql_.log.Bind(1, now).Bind(2, action).Run(); });
    }

    // Finds the result by the hash of its check value and lets RunUploadOutcome decide. Stored
    // keeps the recording and queues it, Kept keeps it without queueing, and any other outcome
    // writes nothing. Reading, deciding and writing share one write, so two uploads for one result
    // cannot both find it without a run.
    UploadOutcome StoreRun(const RunUpload& upload) override {
        // Hashed before the write begins, so that a large recording does not hold up the writer.
        std::string hash = CheckHash(upload.p), digest = Sha256Hex(upload.recording);
        UploadOutcome outcome = UploadOutcome::Unknown;
        Write([&] {
            auto& runOf = sql_.runOf.Bind(1, hash);
            // No result has this check value: the outcome stays Unknown, and the statement has
            // reset itself.
            if (!runOf.Step()) return;
            std::int64_t id = runOf.Int(0), at = runOf.Int(1);
            // The join gives a NULL digest when the result has no run yet, which Text would turn
            // into an empty string.
            bool hasRun = !runOf.IsNull(2);
            std::string kept = runOf.Text(2), named = runOf.Text(4), player = runOf.Text(5);
            auto origin = static_cast<Origin>(runOf.Int(3));
            // The row's values are copied out above, because the reset ends the row.
            runOf.Reset();
            outcome = RunUploadOutcome(origin, hasRun ? &kept : nullptr, named, digest,
                                       at >= upload.storedSince);
            if (outcome != UploadOutcome::Stored && outcome != UploadOutcome::Kept) return;
            // Without queue settings a stored run is due at 0, ahead of runs with a real due time.
            std::optional<std::int64_t> due = 0;
            if (outcome == UploadOutcome::Stored && upload.queue) {
                QueueStanding stands = StandingOf(sql_, {upload.network, player}, upload.nowMs);
                // The standing is read inside the write, so it counts runs queued earlier in the
                // same batch. No due time means that there is no room: the recording is not kept
                // either, and the uploader is told Busy.
                due = DueOf(*upload.queue, stands, upload.nowMs, upload.frames);
                if (!due) {
                    outcome = UploadOutcome::Busy;
                    return;
                }
            }
            sql_.keepRun.Bind(1, id)
                .BindBlob(2, upload.recording)
                .Bind(3, digest)
                .Bind(4, upload.now)
                .Bind(5, upload.frames)
                .Run();
            if (outcome != UploadOutcome::Stored) return;
            sql_.queueRun.Bind(1, id)
                .Bind(2, upload.now)
                .Bind(3, *due)
                .Bind(4, upload.network)
                .Bind(5, player)
                .Run();
            Pending(id);
        });
        if (outcome == UploadOutcome::Stored) ++generation_;
        return outcome;
    }

    // Several results may share a recording's digest; the one with the highest id answers. No
    // value means no run with this digest, or a state that cannot be parsed.
    std::optional<CheckState> RunState(const std::string& digest) override {
        auto read = readers_.Borrow();
        auto& statement = read->sql.runState.Bind(1, digest);
        std::optional<CheckState> state;
        if (statement.Step()) state = ParseCheckState(statement.Text(0));
        statement.Reset();
        return state;
    }

    std::optional<VerifiedRun> VerifiedRecording(std::int64_t resultId) override {
        auto read = readers_.Borrow();
        auto& statement = read->sql.verifiedRecording.Bind(1, resultId);
        std::optional<VerifiedRun> run;
        // The result takes columns 0 to 14, so the recording, selected after them, is column 15.
        if (statement.Step()) run = VerifiedRun{statement.Blob(15), statement.Result()};
        statement.Reset();
        return run;
    }

    std::unique_ptr<RunQueue> OpenRunQueue() override;

    std::vector<std::pair<CheckState, std::int64_t>> StateCounts() override {
        auto read = readers_.Borrow();
        std::vector<std::pair<CheckState, std::int64_t>> counts;
        auto& statement = read->sql.stateCounts;
        // A state that cannot be parsed is counted as NoRun, in an entry of its own, so NoRun can
        // come up more than once.
        while (statement.Step())
            counts.emplace_back(ParseCheckState(statement.Text(0)).value_or(CheckState::NoRun),
                                statement.Int(1));
        return counts;
    }

    // Sums give one row even over an empty queue, with the NULLs turned to 0: the number of runs,
    // the earliest queued time, the frames in all and the earliest due time.
    RunQueueStatus QueueStatus() override {
        auto read = readers_.Borrow();
        Statement& statement = read->sql.queueStatus;
        RunQueueStatus status;
        if (statement.Step())
            status = {statement.Int(0), statement.Int(1), statement.Int(2), statement.Int(3)};
        statement.Reset();
        return status;
    }

    // An estimate from a reader; StoreRun asks again inside its own write before it accepts a run.
    QueueStanding Standing(const Submitter& submitter) override {
        auto read = readers_.Borrow();
        return StandingOf(read->sql, submitter, NowMs());
    }

    std::vector<RunInfo> LatestRuns(int limit) override {
        auto read = readers_.Borrow();
        auto& statement = read->sql.latestRuns.Bind(1, std::int64_t{limit});
        std::vector<RunInfo> runs;
        while (statement.Step())
            runs.push_back(
                {statement.Int(0), ParseCheckState(statement.Text(1)).value_or(CheckState::Pending),
                 statement.Int(2), statement.Int(3), statement.Int(4),
                 static_cast<int>(statement.Int(5)), statement.Int(6) != 0, statement.Text(7)});
        statement.Reset();
        return runs;
    }

    // Puts a result's run behind all that are queued: due now, or one millisecond after the last.
    // With now at 1000 s and the last due at 1000500 ms, it is due at 1000501. A run already in
    // the queue keeps its entry and still counts as queued. False means that the result has no
    // run, or is of origin 2.
    bool Requeue(std::int64_t resultId, std::int64_t now) override {
        bool queued = false;
        Write([&] {
            if (sql_.hasRun.Bind(1, resultId).Value() == 0) return;
            sql_.queueLast.Bind(1, resultId).Bind(2, now).Bind(3, now * 1000).Run();
            Pending(resultId);
            queued = true;
        });
        if (queued) ++generation_;
        return queued;
    }

    // The insert does nothing when the key has a game for that day, so a change count above 0
    // means that this game is the first. Games are claimed within a write, and of two sent at once
    // one alone gets true.
    bool ClaimDailyAttempt(std::int64_t day, const std::string& pk, std::int64_t game) override {
        bool first = false;
        Write([&] {
            // Old days are cleared at the first claim after a start and at every 256th after that,
            // not at each one. Days are in seconds, so a claim keeps its own day and the one
            // before.
            if (claims_++ % 256 == 0) sql_.forgetDaily.Bind(1, day - 86400).Run();
            sql_.claimDaily.Bind(1, day).Bind(2, pk).Bind(3, game).Run();
            first = sqlite3_changes(connection_.Handle()) > 0;
        });
        return first;
    }

    std::optional<std::int64_t> RankedDailyGame(std::int64_t day, const std::string& pk) override {
        auto read = readers_.Borrow();
        auto& statement = read->sql.rankedDaily.Bind(1, day).Bind(2, pk);
        std::optional<std::int64_t> game;
        if (statement.Step()) game = statement.Int(0);
        statement.Reset();
        return game;
    }

    std::vector<StoredResult> DailyBoard(std::int64_t day, int limit) override {
        auto read = readers_.Borrow();
        return Rows(read->sql.dailyBoard.Bind(1, day).Bind(2, std::int64_t{limit}));
    }

    // Unlike Rank, the limit needs no extra one, as nothing is taken off the count: with a `most`
    // of 10, ten ahead already means no place, and nine ahead gives place 10.
    std::optional<std::int64_t> DailyRank(const StoredResult& stored, int most) override {
        auto read = readers_.Borrow();
        std::int64_t ahead = read->sql.dailyRank.Bind(1, stored.score)
                                 .Bind(2, stored.at)
                                 .Bind(3, stored.id)
                                 .Bind(4, std::int64_t{most})
                                 .Bind(5, stored.day)
                                 .Value();
        if (ahead >= most) return std::nullopt;
        return ahead + 1;
    }

    bool ArchiveKept(Period kind, std::int64_t start) override {
        auto read = readers_.Borrow();
        return read->sql.archiveKept.Bind(1, static_cast<std::int64_t>(kind))
                   .Bind(2, start)
                   .Value() > 0;
    }

    // The period's mark goes in first and decides: no change means that the archive is kept
    // already, and its places are left alone. Mark and places share one savepoint, so a period is
    // not marked without its places. A day has one list, a week or month two: every result and the
    // verified ones.
    bool KeepArchive(Period kind, std::int64_t start, std::int64_t now) override {
        const auto k = static_cast<std::int64_t>(kind);
        bool kept = false;
        Write([&] {
            sql_.keepPeriod.Bind(1, k).Bind(2, start).Bind(3, now).Run();
            if (sqlite3_changes(connection_.Handle()) == 0) return;
            kept = true;
            for (Statement* places :
                 kind == Period::Day ? std::vector<Statement*>{&sql_.keepDay}
                                     : std::vector<Statement*>{&sql_.keepAll, &sql_.keepVerified})
                places->Bind(1, k).Bind(2, start).Bind(4, std::int64_t{kArchivePlaces}).Run();
        });
        return kept;
    }

    std::vector<StoredResult> KeptArchive(Period kind, std::int64_t start, bool verified) override {
        auto read = readers_.Borrow();
        return Rows(read->sql.keptArchive.Bind(1, static_cast<std::int64_t>(kind))
                        .Bind(2, start)
                        .Bind(3, std::int64_t{verified}));
    }

    // From the first time up to, but not including, the second, so that periods side by side do
    // not share a result.
    bool RunsQueuedBetween(std::int64_t from, std::int64_t to) override {
        auto read = readers_.Borrow();
        return read->sql.runsQueued.Bind(1, from).Bind(2, to).Value() > 0;
    }

    std::vector<std::pair<Period, std::int64_t>> Unarchived(std::int64_t before) override {
        auto read = readers_.Borrow();
        auto& statement = read->sql.unarchived.Bind(1, before);
        std::vector<std::pair<Period, std::int64_t>> periods;
        // The kinds the statement writes out, 0, 1 and 3, are read as Period's own numbers, the
        // same that KeepArchive stores.
        while (statement.Step())
            periods.emplace_back(static_cast<Period>(statement.Int(0)), statement.Int(1));
        statement.Reset();
        return periods;
    }

    // ---- The queue: one process, so the runs its verifiers hold are known in memory.

    // The run due first that no verifier of this process holds.
    std::optional<WaitingRun> FirstFree(Reader& read) {
        // One row more than there are runs held: with two held, three rows must show a free one if
        // there is any. The caller has to hold takenMutex_, as taken_ is read here.
        auto& queued = read.sql.queued.Bind(1, static_cast<std::int64_t>(taken_.size() + 1));
        std::optional<WaitingRun> free;
        while (!free && queued.Step())
            if (!taken_.contains(queued.Int(0)))
                free =
                    WaitingRun{queued.Int(0), queued.Int(1), queued.IsNull(2) ? -1 : queued.Int(2)};
        queued.Reset();
        return free;
    }

    // Takes no hold, so another verifier may have the run by the time the caller asks for it.
    std::optional<WaitingRun> PeekRun() {
        std::lock_guard lock(takenMutex_);
        auto read = readers_.Borrow();
        return FirstFree(*read);
    }

    std::optional<RunJob> TakeRun() {
        // Held from the search to the insert into taken_, so two verifiers cannot choose the same
        // run. It is also held through the Write below, so the work of a write must not take this
        // mutex, or the two would wait for each other.
        std::lock_guard lock(takenMutex_);
        auto read = readers_.Borrow();
        auto first = FirstFree(*read);
        if (!first) return std::nullopt;
        std::optional<std::int64_t> free = first->resultId;
        auto& job = read->sql.job.Bind(1, *free);
        std::optional<RunJob> taken;
        if (job.Step())
            taken = RunJob{*free,
                           job.Int(0),
                           job.Blob(1),
                           static_cast<int>(job.Int(2)),
                           Statement::OriginOf(job.Int(3)),
                           KeyOfPlayer(job.Text(4)),
                           job.Int(5),
                           job.Int(6),
                           job.Text(7),
                           job.Int(8),
                           job.Int(9),
                           job.Int(10),
                           job.IsNull(11) ? -1 : job.Int(11),
                           job.Int(12)};
        job.Reset();
        if (taken) {
            taken_.insert(*free);
        } else {
            // Its result went between the two reads: the queue entry goes with it.
            Write([&] { sql_.unqueue.Bind(1, *free).Run(); });
        }
        return taken;
    }

    // Verdict, the result's state and the end of the queue entry are written together, so a run is
    // not left judged but still queued.
    void FinishRun(const RunJob& job, const RunVerdict& verdict) {
        try {
            Write([&] {
                sql_.judge.Bind(1, job.resultId).Bind(2, verdict.detail).Bind(3, verdict.at).Run();
                sql_.setState.Bind(1, job.resultId).Bind(2, CheckStateName(verdict.state)).Run();
                sql_.unqueue.Bind(1, job.resultId).Run();
            });
        } catch (...) {
            // Not judged: it stays in the queue for another try.
            ReleaseRun(job);
            throw;
        }
        ++generation_;
        // Dropped after the commit: released earlier, the run would still be in the queue and
        // another verifier could take it again.
        ReleaseRun(job);
    }

    // Counts one more try and moves the run behind all that are queued, so a run that keeps
    // failing does not block the others. The hold ends whether the write succeeds or not.
    void PostponeRun(const RunJob& job, std::int64_t now) {
        try {
            Write([&] {
                sql_.postpone.Bind(1, job.resultId).Bind(2, now).Bind(3, now * 1000).Run();
            });
        } catch (...) {
            ReleaseRun(job);
            throw;
        }
        ReleaseRun(job);
    }

    // Changes memory alone: a run still in the queue table is free to be taken again. An id that
    // is not held is ignored.
    void ReleaseRun(const RunJob& job) {
        std::lock_guard lock(takenMutex_);
        taken_.erase(job.resultId);
    }

  private:
    // Every row of a statement of results, which is then reset.
    static std::vector<StoredResult> Rows(Statement& statement) {
        std::vector<StoredResult> rows;
        while (statement.Step()) rows.push_back(statement.Result());
        statement.Reset();
        return rows;
    }

    // Inside a write, with the run queued: the result is pending.
    void Pending(std::int64_t resultId) {
        sql_.setState.Bind(1, resultId).Bind(2, CheckStateName(CheckState::Pending)).Run();
    }

    // Group commit (group_commit.h): the writes in line share one transaction, each in its
    // own savepoint so that one failing write fails alone, and one sync of the log, which
    // runs while the next batch is written (sqlite_log_sync.h). A busy server so commits,
    // and syncs the disk, once for many writes.
    struct PendingWrite {
        // A caller's work and the error it ended with; each caller gets its own error, not its
        // neighbour's.
        std::function<void()> work;
        std::exception_ptr error;
    };

    void Write(std::function<void()> work) { Write({}, std::move(work)); }
    // `whileSyncing` runs once the write is committed, as its log syncs.
    void Write(const std::function<void()>& whileSyncing, std::function<void()> work) {
        // Lives on the caller's stack while the batch points at it, so Run must not return before
        // the batch is done with it. The error is then thrown in the thread that asked for the
        // write, not in the one that ran the batch.
        PendingWrite mine{std::move(work), nullptr};
        commits_.Run(mine, whileSyncing);
        if (mine.error) std::rethrow_exception(mine.error);
    }

    // Runs the batch in one transaction. The lock keeps Backup off the connection meanwhile.
    void RunBatch(const std::vector<PendingWrite*>& batch) {
        std::lock_guard connection(connectionMutex_);
        try {
            sql_.begin.Run();
            for (auto* write : batch) {
                sql_.savepoint.Run();
                try {
                    write->work();
                    sql_.release.Run();
                } catch (...) {
                    write->error = std::current_exception();
                    // Rolling back to a savepoint undoes its changes but leaves it open, so it
                    // still has to be released before the next write opens its own.
                    sql_.rollbackTo.Run();
                    sql_.release.Run();
                }
            }
            sql_.commit.Run();
        } catch (...) {
            // Without the commit nothing of the batch is stored, so the writes that had succeeded
            // fail as well. What their work noted in the callers' variables does not count then,
            // as Write throws before they are used.
            for (auto* write : batch) write->error = std::current_exception();
            try {
                sql_.rollback.Run();
            } catch (...) {
                // The failed statement may have ended the transaction already.
            }
        }
    }

    // Every write of the batch, refused ones too (they read what earlier batches wrote), is
    // acknowledged once the log holding it is on the disk.
    void SyncBatch() {
        if (logSync_) logSync_->Sync();
    }

    std::string path_;
    // Declared before the connections, so it is let go after they have closed and the next server
    // does not start while this one still has the file open.
    std::unique_ptr<ServerLock> serverLock_;
    Connection connection_;
    Connection pingConnection_;
    Statements sql_;
    // Declared after the writer's connection, so its thread is stopped and its hook taken off
    // before that connection closes.
    std::unique_ptr<SqliteCheckpointer> checkpointer_;
    // Reads go to connections of their own, one per worker: in WAL mode they never wait
    // for a commit, nor for each other.
    ConnectionPool<Reader> readers_;
    Statement ping_;
    // Guards the writer's connection and its statements, for a batch or a backup.
    std::mutex connectionMutex_;
    std::mutex pingMutex_;
    // Null where SQLite syncs each commit itself (no write-ahead log) or --sqlite-sync normal.
    std::unique_ptr<SqliteLogSync> logSync_;
    // Declared after the log sync and the statements its callbacks use, so it is destroyed before
    // them.
    GroupCommit<PendingWrite> commits_{
        1, kMostInBatch, [this](const std::vector<PendingWrite*>& batch) { RunBatch(batch); },
        [this](const std::vector<PendingWrite*>&) { SyncBatch(); }};
    // Guards the open check values and the set of those being stored; spending_ waits on it.
    std::mutex checksMutex_;
    CheckStore checks_;
    std::set<std::string> beingSpent_;
    std::condition_variable spending_;
    // Guards the ids of the runs that verifiers hold. They are not written down, so after a
    // restart a run that was held is simply still queued.
    std::mutex takenMutex_;
    std::set<std::int64_t> taken_;
    std::mutex limitersMutex_;
    std::map<std::string, std::unique_ptr<RateLimiter>> limiters_;
    // Moves after writes that can change a board, so a reader can tell whether something it read
    // earlier may be out of date. It may also move when nothing changed, as after a removal that
    // found no row.
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> claims_{0};
};

// Like a PostgreSQL one, a hold ends with the queue object that took it.
class SqliteRunQueue final : public RunQueue {
  public:
    explicit SqliteRunQueue(SqliteStorage& storage) : storage_(storage) {}
    ~SqliteRunQueue() override {
        // ReleaseRun looks at the id alone, so the rest of the job is left empty.
        for (std::int64_t id : held_) storage_.ReleaseRun({id, 0, {}});
    }
    std::optional<RunJob> Take() override {
        auto job = storage_.TakeRun();
        if (job) held_.insert(job->resultId);
        return job;
    }
    std::optional<WaitingRun> Peek() override { return storage_.PeekRun(); }
    void Finish(const RunJob& job, const RunVerdict& verdict) override {
        storage_.FinishRun(job, verdict);
        held_.erase(job.resultId);
    }
    void Release(const RunJob& job) override {
        storage_.ReleaseRun(job);
        held_.erase(job.resultId);
    }
    void Postpone(const RunJob& job, std::int64_t now) override {
        storage_.PostponeRun(job, now);
        held_.erase(job.resultId);
    }

  private:
    // A reference, so the storage must outlive each queue opened on it.
    SqliteStorage& storage_;
    // The ids this object took. No lock guards it, so one queue object must not be used by two
    // threads at once.
    std::set<std::int64_t> held_;
};

std::unique_ptr<RunQueue> SqliteStorage::OpenRunQueue() {
    return std::make_unique<SqliteRunQueue>(*this);
}

} // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path,
                                           const StorageSettings& settings) {
    {
        // The schema must exist before the statements that use it are prepared.
        Connection setup(path);
        // Done before the server lock is tried, so it is PrepareSchema's own transaction that
        // keeps two starting processes apart. The connection closes at the end of the block,
        // before the storage opens its own.
        PrepareSchema(setup);
    }
    return std::make_unique<SqliteStorage>(path, settings);
}

} // namespace scoreserver
