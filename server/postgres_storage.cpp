#include "postgres_storage.h"

#include "connection_pool.h"
#include "digest.h"
#include "group_commit.h"
#include "schema.h"
#include "shared_sql.h"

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
#include <optional>
#include <tuple>

extern char** environ;

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

struct Prepared {
    std::string name;
    std::string sql;
};

constexpr const char* kResultColumns = RESULT_COLUMNS;
constexpr const char* kResultColumnsOfR = RESULT_COLUMNS_OF_R;

// The best results of one filter, its parameters in this order: the limit, the period's
// start, the country. Each reads its own index in rank order (the verified results' own
// when only they are shown), of the results that are no daily game's. Each player's best comes from
// the bests table, its kind being the period's number (0 a week, 1 a month, 2 all) and its start
// always given (0 for all).
Prepared BestStatement(Period period, bool country, bool verified, bool eachPlayer) {
    std::string name = period == Period::Week    ? "best_week"
                       : period == Period::Month ? "best_month"
                                                 : "best_all";
    name += std::string(country ? "_country" : "") + (verified ? "_verified" : "");
    if (eachPlayer)
        return {name + "_each",
                std::string("SELECT ") + kResultColumnsOfR +
                    " FROM bests b JOIN results r ON r.id = b.result_id WHERE b.kind = " +
                    std::to_string(static_cast<int>(period)) +
                    " AND b.verified = " + (verified ? "1" : "0") + " AND b.period = $2::bigint" +
                    (country ? " AND b.country_key = $3::text" : "") +
                    " ORDER BY b.score DESC, b.at ASC, b.result_id ASC LIMIT $1::integer"};
    std::vector<std::string> where = {"origin <> 3"};
    int next = 2;
    if (period == Period::Week) where.push_back("week = $" + std::to_string(next++) + "::bigint");
    if (period == Period::Month) where.push_back("month = $" + std::to_string(next++) + "::bigint");
    if (country) where.push_back("country_key = $" + std::to_string(next++) + "::text");
    if (verified) where.push_back("check_state = 'verified'");
    std::string sql = std::string("SELECT ") + kResultColumns + " FROM results";
    for (size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
    sql += " ORDER BY score DESC, at ASC, id ASC LIMIT $1::integer";
    return {name, sql};
}

// The other players' all-time bests ahead of a result with that score, time, id and player
// (a higher score, or the same one earlier), counted up to `limit`; among the verified ones
// only with `verified`. Every best ahead is counted (up to one more than `limit`) on the rank
// index, which holds no player, less the player's own when that is ahead: its best result
// among those the bests hold (a daily game is on its day's board only), read on the player's
// index (the planner cannot tell that the bests of all time are a large part of the table,
// and would look for the player's among them in rank order).
std::string AheadSql(const std::string& score, const std::string& at, const std::string& id,
                     const std::string& limit, const std::string& player, bool verified) {
    std::string bests = std::string("FROM bests b WHERE b.kind = 2 AND b.verified = ") +
                        (verified ? "1" : "0") + " AND b.period = 0 AND b.score ";
    auto earlier = [&](const std::string& row, const std::string& rowId) {
        return "(" + row + ".at < " + at + " OR (" + row + ".at = " + at + " AND " + row + "." +
               rowId + " < " + id + "))";
    };
    return "(SELECT count(*) FROM (SELECT 1 " + bests + "> " + score + " LIMIT " + limit +
           " + 1) a) + (SELECT count(*) FROM (SELECT 1 " + bests + "= " + score + " AND " +
           earlier("b", "result_id") + " LIMIT " + limit +
           " + 1) e) - (SELECT count(*) FROM (SELECT o.score, o.at, o.id FROM results o"
           " WHERE o.player = " +
           player + " AND o.origin <> 3" + (verified ? " AND o.check_state = 'verified'" : "") +
           " ORDER BY o.score DESC, o.at, o.id LIMIT 1) o WHERE o.score > " + score +
           " OR (o.score = " + score + " AND " + earlier("o", "id") + "))";
}

Prepared RankStatement(bool verified) {
    return {verified ? "rank_verified" : "rank",
            "SELECT " + AheadSql("$1::bigint", "$2::bigint", "$3::bigint", "$4::bigint", "$5::text",
                                 verified)};
}

// A statement's first table: its commit waits for no flush of its own (synchronous_commit
// off for its transaction alone). For what a power cut may lose without harm: a rate count,
// a check value (the log is written in order, so the commit of the result that spends it
// flushes it too; one lost only refuses the submission that brings it, as an expired value
// does).
const char* const kUnflushed =
    "unflushed AS (SELECT set_config('synchronous_commit', 'off', true))";

// One attempt counted for a rate limit ($1 kind, $2 key, $3 now, $4 window, $5 attempts a
// window, $6 refusal): one statement per attempt, so that any number of processes count
// together. A new window starts once the last is over, and a key over the limit is blocked.
// Under a WITH that holds kUnflushed.
const char* const kAllowSql =
    "INSERT INTO rate_limits AS r (kind, key, window_start, count, blocked_until)"
    " SELECT $1::text, $2::text, $3::bigint, 1, 0 FROM unflushed ON CONFLICT (kind, key) DO UPDATE"
    " SET window_start = CASE WHEN r.blocked_until > $3::bigint"
    "   OR $3::bigint - r.window_start < $4::bigint THEN r.window_start"
    "   ELSE $3::bigint END,"
    " count = CASE WHEN r.blocked_until > $3::bigint THEN r.count"
    "   WHEN $3::bigint - r.window_start >= $4::bigint THEN 1 ELSE r.count + 1 END,"
    " blocked_until = CASE WHEN r.blocked_until > $3::bigint THEN r.blocked_until"
    "   WHEN $3::bigint - r.window_start < $4::bigint AND r.count + 1 > $5::integer"
    "   THEN $3::bigint + $6::bigint ELSE r.blocked_until END"
    " RETURNING count, blocked_until";

// Spends the check value and stores the result, in one statement; with `rank`, also counts
// the results ahead of the new one (up to $11): the statement's snapshot is taken before
// the row is in, so it counts the others only. A concurrent spend of the same value waits
// on the check's row and then finds it gone.
// The name ($19 in lower case) is claimed for the key ($20, "" for none) when no one holds
// it: the claim's row is taken or locked at once, and names the key that holds it then.
// Held by another key (or by any, for a result of no key), or the player's game ($14, $15)
// stored already, the value is not spent and nothing is stored; a result stored by a
// concurrent statement of the same game meets the unique index and is not stored either.
// The row: the new result's id, whether the name was held, whether the game was stored,
// and the results ahead.
Prepared SpendStatement(const char* name, bool rank, bool verified) {
    std::string sql =
        "WITH valid AS (SELECT 1 FROM checks WHERE p = $1::text AND issued >= $2::bigint),"
        " taken AS (SELECT 1 FROM results WHERE $13::integer <> 0 AND player = $14::text"
        "   AND game = $15::bigint AND origin <> 0),"
        " claim AS (INSERT INTO names (name_key, pk, at) SELECT $19::text, $20::text, $6::bigint"
        "   FROM valid WHERE $20::text <> '' AND $19::text <> ''"
        "   AND NOT EXISTS (SELECT 1 FROM taken)"
        "   ON CONFLICT (name_key) DO UPDATE SET name_key = EXCLUDED.name_key"
        "   WHERE names.pk <> EXCLUDED.pk RETURNING pk),"
        " held AS (SELECT 1 FROM claim WHERE pk <> $20::text UNION ALL SELECT 1 FROM names"
        "   WHERE $20::text = '' AND name_key = $19::text),"
        " spent AS (DELETE FROM checks WHERE p = $1::text AND issued >= $2::bigint"
        "   AND NOT EXISTS (SELECT 1 FROM held) AND NOT EXISTS (SELECT 1 FROM taken) RETURNING p),"
        " stored AS (INSERT INTO results (name, country, score, at, week, month, country_key,"
        "   check_hash, check_state, origin, player, game, issued, game_signature, digest, day,"
        "   daily_seed, ranked)"
        "   SELECT $3::text, $4::text, $5::bigint, $6::bigint, $7::bigint, $8::bigint, $9::text,"
        "   $10::text, $12::text, $13::integer, $14::text,"
        "   CASE WHEN $13::integer = 0 THEN NULL ELSE $15::bigint END,"
        "   CASE WHEN $13::integer = 0 THEN NULL ELSE $16::bigint END,"
        "   NULLIF($17::text, ''), NULLIF($18::text, ''),"
        "   CASE WHEN $13::integer = 3 THEN $21::bigint END,"
        "   CASE WHEN $13::integer = 3 THEN $22::bigint END, $23::integer FROM spent"
        "   ON CONFLICT DO NOTHING RETURNING id, score, at)"
        " SELECT (SELECT id FROM stored), (SELECT count(*) FROM held),"
        " (SELECT count(*) FROM taken) + (SELECT count(*) FROM spent)"
        "   - (SELECT count(*) FROM stored), ";
    if (rank)
        sql += "(SELECT " +
               AheadSql("stored.score", "stored.at", "stored.id", "$11::bigint", "$14::text",
                        verified) +
               " FROM stored)";
    else
        sql += "$11::bigint * 0";
    return {name, sql};
}

// The places of an archive are kept only with its period (the WITH's first statement).
constexpr std::string_view kKeptNow = "EXISTS (SELECT 1 FROM period)";

// Statements prepared on every connection; values only ever travel as parameters.
const std::vector<Prepared>& Statements() {
    static const std::vector<Prepared> statements = [] {
        std::vector<Prepared> all = {
            // Counting stops at the quota: a network at it costs no more than that to refuse.
            {"issue",
             std::string("WITH ") + kUnflushed +
                 ", open AS (SELECT count(*) AS n FROM (SELECT 1 FROM checks"
                 " WHERE network = $3::text AND issued >= $4::bigint LIMIT $5::bigint) AS o)"
                 " INSERT INTO checks (p, issued, network)"
                 " SELECT $1::text, $2::bigint, $3::text FROM open, unflushed"
                 " WHERE n < $5::bigint"},
            {"forget_checks", "DELETE FROM checks WHERE issued < $1::bigint"},
            SpendStatement("spend_and_store", false, false),
            SpendStatement("spend_store_rank", true, false),
            SpendStatement("spend_store_rank_verified", true, true),
            {"spent_on",
             std::string("SELECT ") + kResultColumns + " FROM results WHERE check_hash = $1::text"},
            {"player_results", std::string("SELECT ") + kResultColumns +
                                   " FROM results WHERE player = $1::text"
                                   " ORDER BY score DESC, at ASC, id ASC LIMIT $2::integer"},
            {"player_verified", std::string("SELECT ") + kResultColumns +
                                    " FROM results WHERE player = $1::text"
                                    " AND check_state = 'verified'"
                                    " ORDER BY score DESC, at ASC, id ASC LIMIT $2::integer"},
            {"reserve_games", "UPDATE game_numbers SET next = next + $1::bigint"
                              " RETURNING next - $1::bigint"},
            {"record_key", "INSERT INTO service_key (one, public_key) VALUES (1, $1::text)"
                           " ON CONFLICT DO NOTHING"},
            {"recorded_key", "SELECT public_key FROM service_key"},
            {"release_name", "DELETE FROM names WHERE name_key = $1::text"},
            {"allow", std::string("WITH ") + kUnflushed + " " + kAllowSql},
            // A check counted and its value issued in one statement, when allowed and the
            // network is within its quota ($7 the value, $8 its network, $9 values issued
            // since then are open, $10 the quota).
            {"allow_and_issue",
             std::string("WITH ") + kUnflushed + ", counted AS (" + kAllowSql +
                 "), allowed AS (SELECT 1 FROM counted WHERE blocked_until <= $3::bigint"
                 " AND count <= $5::integer),"
                 " open AS (SELECT count(*) AS n FROM (SELECT 1 FROM checks"
                 " WHERE network = $8::text AND issued >= $9::bigint LIMIT $10::bigint) AS o),"
                 " issued AS (INSERT INTO checks (p, issued, network) SELECT $7::text,"
                 " $3::bigint, $8::text FROM open, allowed WHERE n < $10::bigint RETURNING 1)"
                 " SELECT (SELECT count(*) FROM allowed), (SELECT count(*) FROM issued)"},
            // A submission counted, and the bans it must pass: a row for each ban (one of
            // nulls for none), each with the count.
            {"allow_with_bans", std::string("WITH ") + kUnflushed + ", counted AS (" + kAllowSql +
                                    ") SELECT c.count, c.blocked_until, b.kind, b.value"
                                    " FROM counted c LEFT JOIN bans b ON true"},
            {"forget_limits", "DELETE FROM rate_limits WHERE window_start < $1::bigint"
                              " AND blocked_until < $2::bigint"},
            {"bans", "SELECT kind, value FROM bans"},
            {"ping", "SELECT count(*) FROM korvanta_schema"},
            {"count", "SELECT count(*) FROM results"},
            {"latest", std::string("SELECT ") + kResultColumns +
                           " FROM results ORDER BY id DESC LIMIT $1::integer"},
            {"remove", "DELETE FROM results WHERE id = $1::bigint"},
            {"ban", "INSERT INTO bans (kind, value, at) VALUES ($1::text, $2::text, $3::bigint)"
                    " ON CONFLICT DO NOTHING"},
            {"prune", PostgresSql(kPruneSql)},
            {"claim_daily", PostgresSql(kClaimDailySql)},
            {"forget_daily", PostgresSql(kForgetDailySql)},
            {"ranked_daily", PostgresSql(kRankedDailySql)},
            {"daily_board", PostgresSql(kDailyBoardSql)},
            {"daily_rank", PostgresSql(kDailyRankSql)},
            {"archive_kept", PostgresSql(kArchiveKeptSql)},
            {"kept_archive", PostgresSql(kKeptArchiveSql)},
            {"runs_queued", PostgresSql(kRunsQueuedSql)},
            {"unarchived", PostgresSql(kUnarchivedSql)},
            // The period and its places in one statement: a second process keeping the same
            // one waits on the period's row, then keeps nothing.
            {"keep_period", PostgresSql(std::string("WITH period AS (") + kKeepPeriodSql +
                                        " RETURNING kind), all_places AS (" +
                                        KeepPlacesSql(false, false, kKeptNow) +
                                        " RETURNING 1), verified_places AS (" +
                                        KeepPlacesSql(false, true, kKeptNow) +
                                        " RETURNING 1) SELECT count(*) FROM period")},
            {"keep_day",
             PostgresSql(std::string("WITH period AS (") + kKeepPeriodSql +
                         " RETURNING kind), places AS (" + KeepPlacesSql(true, true, kKeptNow) +
                         " RETURNING 1) SELECT count(*) FROM period")},
            {"log", "INSERT INTO admin_log (at, action) VALUES ($1::bigint, $2::text)"},
            // One statement: the recording is kept, queued and its result pending together
            // ($7 its due, -1 when the queue has no room for it; $8 and $9 who sent it). An
            // offline game's recording is kept, not queued; a result of no key takes none. The
            // row: the result, whether the recording was kept, the digest of one kept before
            // (from the statement's snapshot), the result's origin, the digest its submission
            // named, and whether a recording may still come in for it.
            {"store_run",
             "WITH target AS (SELECT id, at, origin, digest FROM results"
             "   WHERE check_hash = $1::text),"
             " kept AS (INSERT INTO runs (result_id, recording, digest, uploaded, frames)"
             "   SELECT id, $2::bytea, $3::text, $4::bigint, $6::bigint FROM target"
             "   WHERE at >= $5::bigint AND origin <> 0 AND digest = $3::text"
             "   AND (origin = 2 OR $7::bigint >= 0)"
             "   ON CONFLICT (result_id) DO NOTHING RETURNING result_id),"
             " queued AS (INSERT INTO run_queue (result_id, queued, due, network, player)"
             "   SELECT result_id, $4::bigint, $7::bigint, $8::text, $9::text FROM kept"
             "   WHERE (SELECT origin FROM target) <> 2 RETURNING result_id),"
             " pending AS (UPDATE results SET check_state = 'pending'"
             "   WHERE id IN (SELECT result_id FROM queued) RETURNING id)"
             " SELECT (SELECT id FROM target), (SELECT count(*) FROM kept),"
             " (SELECT digest FROM runs WHERE result_id = (SELECT id FROM target)),"
             " (SELECT origin FROM target), (SELECT coalesce(digest, '') FROM target),"
             " (SELECT (at >= $5::bigint)::int FROM target)"},
            {"player_of", "SELECT player FROM results WHERE check_hash = $1::text"},
            {"run_state", "SELECT r.check_state FROM runs JOIN results r ON r.id = runs.result_id"
                          " WHERE runs.digest = $1::text ORDER BY runs.result_id DESC LIMIT 1"},
            {"queue_standing",
             "SELECT GREATEST(coalesce((SELECT max(due) FROM run_queue WHERE network = $1::text),"
             " 0), coalesce((SELECT max(due) FROM run_queue WHERE $2::text <> ''"
             " AND player = $2::text), 0)), coalesce((SELECT min(due) FROM run_queue), 0),"
             " (SELECT count(*) FROM run_queue WHERE due <= $3::bigint),"
             " (SELECT count(*) FROM runs WHERE checked >= $4::bigint)"},
            {"verified_recording",
             std::string("SELECT ") + kResultColumnsOfR +
                 ", runs.recording FROM runs JOIN results r ON r.id = runs.result_id"
                 " WHERE runs.result_id = $1::bigint AND r.check_state = 'verified'"},
            // The queue's rows and their results are held until the verdict is committed:
            // other processes skip them, and an admin's removal waits for the verdict.
            {"take_run",
             "SELECT q.result_id, r.score, runs.recording, q.tries, r.origin, r.player, r.game,"
             " r.issued, r.game_signature, r.at, r.day, r.daily_seed, runs.frames, q.due"
             " FROM run_queue q"
             " JOIN results r ON r.id = q.result_id JOIN runs ON runs.result_id = q.result_id"
             " ORDER BY q.due, q.result_id LIMIT 1 FOR NO KEY UPDATE OF q, r SKIP LOCKED"},
            // Out of a transaction: the row is locked only while the statement runs.
            {"peek_run", "SELECT q.result_id, q.due, runs.frames FROM run_queue q"
                         " JOIN runs ON runs.result_id = q.result_id"
                         " ORDER BY q.due, q.result_id LIMIT 1 FOR NO KEY UPDATE OF q SKIP LOCKED"},
            {"finish_run",
             "WITH done AS (DELETE FROM run_queue WHERE result_id = $1::bigint"
             "   RETURNING result_id),"
             " judged AS (UPDATE runs SET verdict = $2::text, checked = $3::bigint,"
             "   verifications = verifications + 1 WHERE result_id IN (SELECT result_id FROM done)"
             "   RETURNING result_id)"
             " UPDATE results SET check_state = $4::text"
             " WHERE id IN (SELECT result_id FROM judged)"},
            {"postpone_run",
             "UPDATE run_queue SET queued = $2::bigint, tries = tries + 1,"
             " due = GREATEST($2::bigint * 1000, (SELECT max(due) FROM run_queue) + 1)"
             " WHERE result_id = $1::bigint"},
            {"state_counts", "SELECT check_state, count(*) FROM results GROUP BY check_state"},
            {"queue_status",
             "SELECT count(*), coalesce(min(q.queued), 0), coalesce(sum(runs.frames), 0),"
             " coalesce(min(q.due), 0) FROM run_queue q"
             " LEFT JOIN runs ON runs.result_id = q.result_id"},
            {"latest_runs",
             "SELECT runs.result_id, r.check_state, length(runs.recording), runs.uploaded,"
             " runs.checked, runs.verifications, (q.result_id IS NOT NULL)::int, runs.verdict"
             " FROM runs JOIN results r ON r.id = runs.result_id"
             " LEFT JOIN run_queue q ON q.result_id = runs.result_id"
             " ORDER BY runs.uploaded DESC, runs.result_id DESC LIMIT $1::integer"},
            {"requeue",
             "WITH queued AS (INSERT INTO run_queue (result_id, queued, due)"
             "   SELECT result_id, $2::bigint, GREATEST($2::bigint * 1000,"
             "   coalesce((SELECT max(due) FROM run_queue), 0) + 1)"
             "   FROM runs JOIN results r ON r.id = runs.result_id"
             "   WHERE result_id = $1::bigint AND r.origin <> 2"
             "   ON CONFLICT DO NOTHING RETURNING result_id)"
             " UPDATE results SET check_state = 'pending' WHERE id = $1::bigint AND origin <> 2"
             " AND EXISTS (SELECT 1 FROM runs WHERE result_id = $1::bigint) RETURNING id"},
        };
        for (bool verified : {false, true}) {
            all.push_back(RankStatement(verified));
            for (Period period : {Period::Week, Period::Month, Period::All})
                for (bool country : {false, true})
                    for (bool eachPlayer : {false, true})
                        all.push_back(BestStatement(period, country, verified, eachPlayer));
        }
        return all;
    }();
    return statements;
}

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
    bool IsNull(int row, int column) const { return PQgetisnull(get(), row, column); }
    // A bytea column, sent as text (hexadecimal).
    std::string Bytes(int row, int column) const {
        std::size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(get(), row, column)), &length);
        if (!bytes) throw StorageError("PostgreSQL: unreadable bytes");
        std::string copy(reinterpret_cast<const char*>(bytes), length);
        PQfreemem(bytes);
        return copy;
    }
    // The columns of kResultColumns.
    StoredResult Stored(int row) const {
        return {Text(row, 1),          Text(row, 2),
                Int(row, 3),           Int(row, 4),
                Int(row, 0),           ParseCheckState(Text(row, 5)).value_or(CheckState::NoRun),
                OriginOf(Int(row, 6)), KeyOfPlayer(Text(row, 7)),
                Int(row, 8),           Int(row, 9),
                Text(row, 10),         Text(row, 11),
                Int(row, 12),          Int(row, 13),
                Int(row, 14) != 0};
    }
    static Origin OriginOf(std::int64_t value) {
        return static_cast<Origin>(std::clamp<std::int64_t>(value, 0, 3));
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

    // `binary`: the index of a value sent as raw bytes (a bytea), or -1.
    Result Run(const char* statement, std::initializer_list<std::string> values, int binary = -1) {
        return Run(statement, values.begin(), values.size(), binary);
    }
    Result Run(const char* statement, const std::vector<std::string>& values) {
        return Run(statement, values.data(), values.size(), -1);
    }

    // A prepared statement and its values, for RunTransaction.
    struct Call {
        const char* statement;
        const std::vector<std::string>* values;
    };
    // The server closed the connection: worth one more try on a new one.
    struct Dropped : StorageError {
        using StorageError::StorageError;
    };
    // A statement of a transaction failed, the connection is sound: on its own it may not.
    struct StatementFailed : StorageError {
        using StorageError::StorageError;
    };
    // The statements in one transaction, sent at once and answered at once (libpq's pipeline
    // mode: one round trip); their results in order once committed. A failed statement
    // throws StatementFailed and the transaction is rolled back; a connection the server
    // closed throws Dropped (the commit may have happened), any other failure StorageError.
    // The connection is closed after either. Never tried again on a new connection.
    std::vector<Result> RunTransaction(const std::vector<Call>& calls) {
        if (!conn_) throw StorageError("PostgreSQL: not connected");
        try {
            return Pipeline(calls);
        } catch (const StatementFailed&) {
            throw;
        } catch (...) {
            Close();
            throw;
        }
    }

    // A connection that holds a transaction across statements must never carry one on,
    // on a new connection, outside it.
    void NeverRetry() { retry_ = false; }

    void PrepareStatements() {
        for (const auto& statement : Statements()) {
            auto prepare = [&] {
                return PQsendPrepare(conn_, statement.name.c_str(), statement.sql.c_str(), 0,
                                     nullptr);
            };
            Exchange(prepare);
        }
    }

  private:
    std::vector<Result> Pipeline(const std::vector<Call>& calls) {
        fresh_ = false;
        auto deadline = Clock::now() + std::chrono::milliseconds(statementMs_ + 1000);
        if (!PQenterPipelineMode(conn_)) Fail();
        auto plain = [&](const char* sql) {
            return PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        };
        bool sent = plain("BEGIN");
        for (const auto& call : calls) {
            Values values(call.values->data(), call.values->size(), -1);
            sent = sent &&
                   PQsendQueryPrepared(conn_, call.statement, values.Count(), values.params.data(),
                                       values.lengths.data(), values.formats.data(), 0);
        }
        sent = sent && plain("COMMIT") && PQpipelineSync(conn_);
        if (!sent) Fail();
        int flushed;
        while ((flushed = PQflush(conn_)) == 1) {
            // The server may answer while we still send: what it sent is read meanwhile.
            Wait(POLLOUT | POLLIN, deadline);
            if (!PQconsumeInput(conn_)) Fail();
        }
        if (flushed < 0) Fail();
        auto next = [&] {
            while (PQisBusy(conn_)) {
                Wait(POLLIN, deadline);
                if (!PQconsumeInput(conn_)) Fail();
            }
            return std::unique_ptr<PGresult, ClearResult>(PQgetResult(conn_));
        };
        std::vector<Result> results;
        std::string error;
        bool committed = false;
        for (std::size_t query = 0; query < calls.size() + 2; ++query) {
            auto result = next();
            if (!result) throw StorageError("PostgreSQL: a statement of the batch went unanswered");
            auto status = PQresultStatus(result.get());
            if (status == PGRES_FATAL_ERROR && error.empty())
                error = PQresultErrorMessage(result.get());
            if (query == calls.size() + 1)
                committed = status == PGRES_COMMAND_OK &&
                            std::string_view(PQcmdStatus(result.get())) == "COMMIT";
            else if (query > 0)
                results.emplace_back(result.release());
            // Each statement's results end with a null one.
            while (next()) {
            }
        }
        auto sync = next();
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC ||
            !PQexitPipelineMode(conn_))
            Fail();
        if (committed) return results;
        if (PQstatus(conn_) != CONNECTION_OK) throw Dropped(OneLine(error));
        // A statement that failed leaves the transaction open, aborted, until rolled back; a
        // commit that failed (a deferred check) has ended it already.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Execute("ROLLBACK");
        throw StatementFailed(OneLine(error.empty() ? "the batch was not committed" : error));
    }

    // Values as libpq takes them.
    struct Values {
        Values(const std::string* values, std::size_t count, int binary) {
            for (std::size_t i = 0; i < count; ++i) {
                params.push_back(values[i].data());
                lengths.push_back(static_cast<int>(values[i].size()));
                formats.push_back(static_cast<int>(i) == binary ? 1 : 0);
            }
        }
        int Count() const { return static_cast<int>(params.size()); }
        std::vector<const char*> params;
        std::vector<int> lengths, formats;
    };

    Result Run(const char* statement, const std::string* values, std::size_t count, int binary) {
        Values sent(values, count, binary);
        auto send = [&] {
            return PQsendQueryPrepared(conn_, statement, sent.Count(), sent.params.data(),
                                       sent.lengths.data(), sent.formats.data(), 0);
        };
        bool reused = !fresh_;
        fresh_ = false;
        try {
            return Exchange(send);
        } catch (const Dropped& dropped) {
            if (!reused || !retry_) throw StorageError(dropped.what());
        }
        Open();
        fresh_ = false;
        return Exchange(send);
    }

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
    bool retry_ = true;
};

// Several servers may start at once on a fresh database: the lock lets one create or
// migrate the schema while the others wait.
void PrepareSchema(Connection& connection) {
    // The base schema's "already exists, skipping" notices, on every start, say nothing.
    connection.Execute("SET client_min_messages = warning");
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
            for (std::string_view text : step.Texts(true))
                if (!text.empty()) connection.Execute(text);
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

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A submission waiting for its batch: the spend statement with its values, and its row.
struct PendingSpend {
    const char* statement;
    std::vector<std::string> values; // as SpendStatement numbers them
    std::optional<Result> row;
    std::exception_ptr error;
};

class PostgresStorage final : public Storage {
  public:
    PostgresStorage(const std::string& url, const StorageSettings& settings,
                    std::vector<std::unique_ptr<Connection>> connections,
                    std::vector<std::unique_ptr<Connection>> writers)
        : url_(url), settings_(settings), pool_(std::move(connections)),
          writerCount_(static_cast<int>(writers.size())), writers_(std::move(writers)),
          ping_(url, 2, settings.pingTimeoutMs) {}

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

    SpendOutcome SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                                    const StoredResult& result, const RankWanted& rank) override {
        std::string hash = CheckHash(p);
        // One statement: the check value is spent exactly when the row is stored, and the
        // new result's place is counted with it. Submissions waiting at the same moment are
        // committed together (RunSpends).
        const char* statement = rank.most == 0      ? "spend_and_store"
                                : rank.verifiedOnly ? "spend_store_rank_verified"
                                                    : "spend_store_rank";
        PendingSpend spend{statement,
                           {p,
                            std::to_string(issuedSince),
                            result.name,
                            result.country,
                            std::to_string(result.score),
                            std::to_string(result.at),
                            std::to_string(PeriodStart(Period::Week, result.at)),
                            std::to_string(PeriodStart(Period::Month, result.at)),
                            Lower(result.country),
                            hash,
                            std::to_string(std::max(rank.most, 1)),
                            std::string(CheckStateName(result.check)),
                            std::to_string(static_cast<int>(result.origin)),
                            PlayerOf(result),
                            std::to_string(result.game),
                            std::to_string(result.issued),
                            result.gameSignature,
                            result.digest,
                            NameKey(result.name),
                            result.pk,
                            std::to_string(result.day),
                            std::to_string(result.dailySeed),
                            result.ranked ? "1" : "0"},
                           std::nullopt,
                           nullptr};
        spends_.Run(spend);
        if (spend.error) std::rethrow_exception(spend.error);
        const Result& stored = *spend.row;
        if (!stored.IsNull(0, 0)) {
            ++generation_;
            SpendOutcome outcome{stored.Int(0, 0), std::nullopt, std::nullopt};
            if (rank.most > 0 && stored.Int(0, 3) < rank.most) outcome.rank = stored.Int(0, 3) + 1;
            return outcome;
        }
        // A statement of its own sees what a concurrent spend committed meanwhile.
        Result earlier = Borrow()->Run("spent_on", {hash});
        if (earlier.Rows() == 1) return {std::nullopt, earlier.Stored(0), std::nullopt};
        SpendOutcome refused;
        if (stored.Int(0, 1) > 0)
            refused.refusal = StoreRefusal::NameTaken;
        else if (stored.Int(0, 2) > 0)
            refused.refusal = StoreRefusal::GameRanked;
        return refused;
    }

    std::optional<std::int64_t> Rank(const StoredResult& stored, int most,
                                     bool verifiedOnly) override {
        std::int64_t ahead =
            Borrow()
                ->Run(verifiedOnly ? "rank_verified" : "rank",
                      {std::to_string(stored.score), std::to_string(stored.at),
                       std::to_string(stored.id), std::to_string(most), PlayerOf(stored)})
                .Int(0, 0);
        if (ahead >= most) return std::nullopt;
        return ahead + 1;
    }

    std::uint64_t Generation() const override { return generation_; }

    std::vector<StoredResult> Best(const TableQuery& query) override {
        std::string country = Lower(query.country);
        std::string name =
            BestStatement(query.period, !country.empty(), query.verifiedOnly, query.eachPlayer)
                .name;
        auto connection = Borrow();
        std::string limit = std::to_string(query.limit), start = std::to_string(query.start);
        bool all = query.period == Period::All && !query.eachPlayer;
        Result rows = all && country.empty() ? connection->Run(name.c_str(), {limit})
                      : all                  ? connection->Run(name.c_str(), {limit, country})
                      : country.empty()      ? connection->Run(name.c_str(), {limit, start})
                                        : connection->Run(name.c_str(), {limit, start, country});
        std::vector<StoredResult> best;
        for (int row = 0; row < rows.Rows(); ++row) best.push_back(rows.Stored(row));
        return best;
    }

    std::vector<StoredResult> PlayerResults(const std::string& player, int limit,
                                            bool verifiedOnly) override {
        Result rows = Borrow()->Run(verifiedOnly ? "player_verified" : "player_results",
                                    {player, std::to_string(limit)});
        std::vector<StoredResult> results;
        for (int row = 0; row < rows.Rows(); ++row) results.push_back(rows.Stored(row));
        return results;
    }

    std::int64_t ReserveGameNumbers(std::int64_t count) override {
        Result row = Borrow()->Run("reserve_games", {std::to_string(count)});
        if (row.Rows() != 1)
            throw StorageError("PostgreSQL: no game numbers (game_numbers is empty)");
        return row.Int(0, 0);
    }

    std::string RecordServiceKey(const std::string& publicKey) override {
        auto connection = Borrow();
        connection->Run("record_key", {publicKey});
        Result row = connection->Run("recorded_key", {});
        return row.Rows() == 1 ? row.Text(0, 0) : std::string();
    }

    bool ReleaseName(const std::string& name) override {
        return Borrow()->Run("release_name", {Lower(name)}).Changed() > 0;
    }

    bool Allow(const std::string& kind, const std::string& key, std::int64_t now,
               const RateLimits& limits) override {
        Result row = Counted("allow", kind, key, now, limits);
        return row.Int(0, 1) <= now && row.Int(0, 0) <= limits.perWindow;
    }

    SubmissionGate AllowSubmission(const std::string& key, std::int64_t now,
                                   const RateLimits& limits) override {
        Result rows = Counted("allow_with_bans", "submit", key, now, limits);
        SubmissionGate gate;
        gate.allowed = rows.Int(0, 1) <= now && rows.Int(0, 0) <= limits.perWindow;
        if (gate.allowed)
            for (int row = 0; row < rows.Rows(); ++row)
                if (!rows.IsNull(row, 2))
                    gate.bans.push_back({rows.Text(row, 2), rows.Text(row, 3)});
        return gate;
    }

    CheckOutcome AllowAndIssueCheck(const std::string& key, const RateLimits& limits,
                                    const CheckIssue& issue) override {
        auto connection = Borrow();
        if (++issued_ % 64 == 1)
            connection->Run("forget_checks", {std::to_string(issue.forgetBefore)});
        if (++counted_ % 256 == 1)
            connection->Run("forget_limits", {std::to_string(issue.now - limits.windowSeconds),
                                              std::to_string(issue.now)});
        Result row = connection->Run(
            "allow_and_issue",
            {"check", key, std::to_string(issue.now), std::to_string(limits.windowSeconds),
             std::to_string(limits.perWindow), std::to_string(limits.refusalSeconds), issue.p,
             issue.network, std::to_string(issue.forgetBefore),
             std::to_string(issue.networkQuota)});
        if (row.Int(0, 0) != 1) return CheckOutcome::RateLimited;
        return row.Int(0, 1) == 1 ? CheckOutcome::Issued : CheckOutcome::OverQuota;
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
        bool removed = Borrow()->Run("remove", {std::to_string(id)}).Changed() > 0;
        ++generation_;
        return removed;
    }

    void AddBan(const Ban& ban, std::int64_t now) override {
        Borrow()->Run("ban", {ban.kind, ban.value, std::to_string(now)});
    }

    std::int64_t Prune(std::int64_t before) override {
        std::int64_t removed = Borrow()->Run("prune", {std::to_string(before)}).Changed();
        ++generation_;
        return removed;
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

    UploadOutcome StoreRun(const RunUpload& upload) override {
        std::string hash = CheckHash(upload.p), digest = Sha256Hex(upload.recording);
        auto connection = Borrow();
        // The run's due, for a submitter of its network and of its result's player.
        Result player = connection->Run("player_of", {hash});
        if (player.Rows() != 1) return UploadOutcome::Unknown;
        const std::string whose = player.Text(0, 0);
        std::optional<std::int64_t> due = 0;
        if (upload.queue) {
            due =
                DueOf(*upload.queue, StandingOf(*connection, {upload.network, whose}, upload.nowMs),
                      upload.nowMs, upload.frames);
        }
        // Twice at most: a recording another process is storing for the same result at this
        // moment is seen by the second statement.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Result row =
                connection->Run("store_run",
                                {hash, upload.recording, digest, std::to_string(upload.now),
                                 std::to_string(upload.storedSince), std::to_string(upload.frames),
                                 std::to_string(due.value_or(-1)), upload.network, whose},
                                1);
            if (row.IsNull(0, 0)) return UploadOutcome::Unknown;
            Origin origin = Result::OriginOf(row.Int(0, 3));
            if (row.Int(0, 1) == 1) {
                if (origin == Origin::Offline) return UploadOutcome::Kept;
                ++generation_;
                return UploadOutcome::Stored;
            }
            std::string kept = row.Text(0, 2);
            UploadOutcome outcome = RunUploadOutcome(origin, row.IsNull(0, 2) ? nullptr : &kept,
                                                     row.Text(0, 4), digest, row.Int(0, 5) == 1);
            if (outcome == UploadOutcome::Stored && !due) return UploadOutcome::Busy;
            if (outcome != UploadOutcome::Stored && outcome != UploadOutcome::Kept) return outcome;
        }
        return UploadOutcome::TooLate;
    }

    std::optional<CheckState> RunState(const std::string& digest) override {
        Result row = Borrow()->Run("run_state", {digest});
        if (row.Rows() != 1) return std::nullopt;
        return ParseCheckState(row.Text(0, 0));
    }

    std::optional<VerifiedRun> VerifiedRecording(std::int64_t resultId) override {
        Result row = Borrow()->Run("verified_recording", {std::to_string(resultId)});
        if (row.Rows() != 1) return std::nullopt;
        return VerifiedRun{row.Bytes(0, 15), row.Stored(0)};
    }

    bool ClaimDailyAttempt(std::int64_t day, const std::string& pk, std::int64_t game) override {
        auto connection = Borrow();
        if (claims_++ % 256 == 0) connection->Run("forget_daily", {std::to_string(day - 86400)});
        return connection->Run("claim_daily", {std::to_string(day), pk, std::to_string(game)})
                   .Changed() == 1;
    }

    std::optional<std::int64_t> RankedDailyGame(std::int64_t day, const std::string& pk) override {
        Result row = Borrow()->Run("ranked_daily", {std::to_string(day), pk});
        if (row.Rows() != 1) return std::nullopt;
        return row.Int(0, 0);
    }

    std::vector<StoredResult> DailyBoard(std::int64_t day, int limit) override {
        return Rows(Borrow()->Run("daily_board", {std::to_string(day), std::to_string(limit)}));
    }

    std::optional<std::int64_t> DailyRank(const StoredResult& stored, int most) override {
        std::int64_t ahead =
            Borrow()
                ->Run("daily_rank",
                      {std::to_string(stored.score), std::to_string(stored.at),
                       std::to_string(stored.id), std::to_string(most), std::to_string(stored.day)})
                .Int(0, 0);
        if (ahead >= most) return std::nullopt;
        return ahead + 1;
    }

    bool ArchiveKept(Period kind, std::int64_t start) override {
        return Borrow()
                   ->Run("archive_kept",
                         {std::to_string(static_cast<int>(kind)), std::to_string(start)})
                   .Int(0, 0) > 0;
    }

    bool KeepArchive(Period kind, std::int64_t start, std::int64_t now) override {
        bool kept = Borrow()
                        ->Run(kind == Period::Day ? "keep_day" : "keep_period",
                              {std::to_string(static_cast<int>(kind)), std::to_string(start),
                               std::to_string(now), std::to_string(kArchivePlaces)})
                        .Int(0, 0) == 1;
        return kept;
    }

    std::vector<StoredResult> KeptArchive(Period kind, std::int64_t start, bool verified) override {
        return Rows(Borrow()->Run("kept_archive", {std::to_string(static_cast<int>(kind)),
                                                   std::to_string(start), verified ? "1" : "0"}));
    }

    bool RunsQueuedBetween(std::int64_t from, std::int64_t to) override {
        return Borrow()->Run("runs_queued", {std::to_string(from), std::to_string(to)}).Int(0, 0) >
               0;
    }

    std::vector<std::pair<Period, std::int64_t>> Unarchived(std::int64_t before) override {
        Result rows = Borrow()->Run("unarchived", {std::to_string(before)});
        std::vector<std::pair<Period, std::int64_t>> periods;
        for (int row = 0; row < rows.Rows(); ++row)
            periods.emplace_back(static_cast<Period>(rows.Int(row, 0)), rows.Int(row, 1));
        return periods;
    }

    std::unique_ptr<RunQueue> OpenRunQueue() override;

    std::vector<std::pair<CheckState, std::int64_t>> StateCounts() override {
        Result rows = Borrow()->Run("state_counts", {});
        std::vector<std::pair<CheckState, std::int64_t>> counts;
        for (int row = 0; row < rows.Rows(); ++row)
            counts.emplace_back(ParseCheckState(rows.Text(row, 0)).value_or(CheckState::NoRun),
                                rows.Int(row, 1));
        return counts;
    }

    RunQueueStatus QueueStatus() override {
        Result row = Borrow()->Run("queue_status", {});
        return {row.Int(0, 0), row.Int(0, 1), row.Int(0, 2), row.Int(0, 3)};
    }

    QueueStanding Standing(const Submitter& submitter) override {
        return StandingOf(*Borrow(), submitter, NowMs());
    }

    std::vector<RunInfo> LatestRuns(int limit) override {
        Result rows = Borrow()->Run("latest_runs", {std::to_string(limit)});
        std::vector<RunInfo> runs;
        for (int row = 0; row < rows.Rows(); ++row)
            runs.push_back(
                {rows.Int(row, 0), ParseCheckState(rows.Text(row, 1)).value_or(CheckState::Pending),
                 rows.Int(row, 2), rows.Int(row, 3), rows.Int(row, 4),
                 static_cast<int>(rows.Int(row, 5)), rows.Int(row, 6) != 0, rows.Text(row, 7)});
        return runs;
    }

    bool Requeue(std::int64_t resultId, std::int64_t now) override {
        bool queued =
            Borrow()->Run("requeue", {std::to_string(resultId), std::to_string(now)}).Rows() == 1;
        if (queued) ++generation_;
        return queued;
    }

    void Judged() { ++generation_; }
    const std::string& Url() const { return url_; }
    const StorageSettings& Settings() const { return settings_; }

  private:
    static std::vector<StoredResult> Rows(const Result& rows) {
        std::vector<StoredResult> results;
        for (int row = 0; row < rows.Rows(); ++row) results.push_back(rows.Stored(row));
        return results;
    }

    static QueueStanding StandingOf(Connection& connection, const Submitter& submitter,
                                    std::int64_t nowMs) {
        Result row = connection.Run("queue_standing",
                                    {submitter.network, submitter.player, std::to_string(nowMs),
                                     std::to_string(nowMs / 1000 - kPaceSeconds)});
        return {row.Int(0, 0), row.Int(0, 1), row.Int(0, 2), row.Int(0, 3)};
    }

    ConnectionPool<Connection>::Lease Borrow() {
        auto connection = pool_.Borrow();
        connection->EnsureOpen();
        return connection;
    }

    // One attempt counted by `statement` (kAllowSql, its values first), the limits of keys
    // idle for a window forgotten now and then.
    Result Counted(const char* statement, const std::string& kind, const std::string& key,
                   std::int64_t now, const RateLimits& limits) {
        auto connection = Borrow();
        if (++counted_ % 256 == 1)
            connection->Run("forget_limits",
                            {std::to_string(now - limits.windowSeconds), std::to_string(now)});
        return connection->Run(
            statement, {kind, key, std::to_string(now), std::to_string(limits.windowSeconds),
                        std::to_string(limits.perWindow), std::to_string(limits.refusalSeconds)});
    }

    // A batch of submissions in one transaction on a writer's connection, in one round trip
    // (group_commit.h), its rows taken in one order (by player, then name) so that batches
    // committed at once wait for each other instead of deadlocking. A statement that fails
    // fails the transaction: each submission then runs alone, so a bad one fails by itself;
    // so they do when the connection was lost, a commit sent perhaps made (a submission
    // already stored then finds its check value spent on it, as a resend does).
    void RunSpends(const std::vector<PendingSpend*>& batch) {
        std::vector<PendingSpend*> ordered(batch);
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
            return std::tie(a->values[13], a->values[18]) < std::tie(b->values[13], b->values[18]);
        });
        auto connection = writers_.Borrow();
        try {
            connection->EnsureOpen();
            std::vector<Connection::Call> calls;
            for (auto* spend : ordered) calls.push_back({spend->statement, &spend->values});
            auto rows = connection->RunTransaction(calls);
            for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i]->row = std::move(rows[i]);
            return;
        } catch (const Connection::StatementFailed&) {
            // Alone, its failure is its own.
            if (ordered.size() == 1) throw;
        } catch (const Connection::Dropped&) {
        }
        for (auto* spend : ordered) {
            try {
                connection->EnsureOpen();
                spend->row = connection->Run(spend->statement, spend->values);
            } catch (...) {
                spend->error = std::current_exception();
            }
        }
    }

    std::string url_;
    StorageSettings settings_;
    ConnectionPool<Connection> pool_;
    int writerCount_;
    ConnectionPool<Connection> writers_;
    GroupCommit<PendingSpend> spends_{
        writerCount_, kMostInBatch,
        [this](const std::vector<PendingSpend*>& batch) { RunSpends(batch); }};
    std::mutex pingMutex_;
    Connection ping_;
    std::atomic<std::uint64_t> generation_{0}, issued_{0}, counted_{0}, claims_{0};
};

// A verifier's connection of its own: a run taken is held by a transaction that stays open
// while the verifier runs, its queue row locked. Other processes skip locked rows, so no run
// is verified twice; a process that dies drops its connection, PostgreSQL rolls the
// transaction back and the run is in the queue again for the others.
class PostgresRunQueue final : public RunQueue {
  public:
    explicit PostgresRunQueue(PostgresStorage& storage) : storage_(storage) {}

    std::optional<RunJob> Take() override {
        Ensure();
        // The transaction stays idle while the verifier runs: a time-out for idle
        // transactions set for the database must not end it (the verifier's wall time does).
        Guarded([&] {
            return connection_->Execute("BEGIN; SET LOCAL idle_in_transaction_session_timeout = 0");
        });
        open_ = true;
        Result row = Guarded([&] { return connection_->Run("take_run", {}); });
        if (row.Rows() != 1) {
            End("ROLLBACK");
            return std::nullopt;
        }
        return RunJob{row.Int(0, 0),
                      row.Int(0, 1),
                      row.Bytes(0, 2),
                      static_cast<int>(row.Int(0, 3)),
                      Result::OriginOf(row.Int(0, 4)),
                      KeyOfPlayer(row.Text(0, 5)),
                      row.Int(0, 6),
                      row.Int(0, 7),
                      row.Text(0, 8),
                      row.Int(0, 9),
                      row.Int(0, 10),
                      row.Int(0, 11),
                      row.IsNull(0, 12) ? -1 : row.Int(0, 12),
                      row.Int(0, 13)};
    }

    // Between takes only: outside a transaction the row is held for the statement alone.
    std::optional<WaitingRun> Peek() override {
        Ensure();
        Result row = Guarded([&] { return connection_->Run("peek_run", {}); });
        if (row.Rows() != 1) return std::nullopt;
        return WaitingRun{row.Int(0, 0), row.Int(0, 1), row.IsNull(0, 2) ? -1 : row.Int(0, 2)};
    }

    void Finish(const RunJob& job, const RunVerdict& verdict) override {
        Guarded([&] {
            return connection_->Run("finish_run", {std::to_string(job.resultId), verdict.detail,
                                                   std::to_string(verdict.at),
                                                   std::string(CheckStateName(verdict.state))});
        });
        End("COMMIT");
        storage_.Judged();
    }

    void Release(const RunJob&) override {
        if (open_) End("ROLLBACK");
    }

    void Postpone(const RunJob& job, std::int64_t now) override {
        Guarded([&] {
            return connection_->Run("postpone_run",
                                    {std::to_string(job.resultId), std::to_string(now)});
        });
        End("COMMIT");
    }

  private:
    void Ensure() {
        if (!connection_) {
            const auto& settings = storage_.Settings();
            connection_ = std::make_unique<Connection>(
                storage_.Url(), settings.connectTimeoutSeconds, settings.statementTimeoutMs);
            connection_->NeverRetry();
        }
        connection_->EnsureOpen();
    }
    // A statement that fails ends the transaction: the connection is dropped, which rolls it
    // back whatever state it was left in, and opened again for the next run.
    template <class Statement> Result Guarded(const Statement& statement) {
        try {
            return statement();
        } catch (...) {
            open_ = false;
            connection_.reset();
            throw;
        }
    }
    void End(const char* how) {
        open_ = false;
        Guarded([&] { return connection_->Execute(how); });
    }

    PostgresStorage& storage_;
    std::unique_ptr<Connection> connection_;
    bool open_ = false;
};

std::unique_ptr<RunQueue> PostgresStorage::OpenRunQueue() {
    return std::make_unique<PostgresRunQueue>(*this);
}

} // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url,
                                             const StorageSettings& settings) {
    {
        // The schema first, on a connection of its own: the statements need it.
        Connection setup(url, settings.connectTimeoutSeconds, 600000, false);
        PrepareSchema(setup);
    }
    auto connect = [&](int count) {
        std::vector<std::unique_ptr<Connection>> open;
        for (int i = 0; i < std::max(count, 1); ++i)
            open.push_back(std::make_unique<Connection>(url, settings.connectTimeoutSeconds,
                                                        settings.statementTimeoutMs));
        return open;
    };
    return std::make_unique<PostgresStorage>(url, settings, connect(settings.connections),
                                             connect(settings.writers));
}

} // namespace scoreserver
