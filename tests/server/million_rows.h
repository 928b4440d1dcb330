// A million results of a hundred thousand players (one of them with a tenth of all the
// results, a third of them verified, a fifth of them daily games, 28,000 of those on one
// day), made in one statement inside the database, for the tests and the benchmark that
// measure what a page or a rank costs at that size.
//
// 26 countries, times over four years before 2027-01-07, scores spread; players' keys,
// each result's the one of i % 100000, but every tenth result the prolific player's. The
// indexes the server made are dropped for the fill and made again after it from their own
// definitions, which is much faster than growing them row by row; so is each player's best,
// written by the triggers for every result stored, and here filled afterwards as the
// migration that made the table fills it. PostgreSQL's tables are then vacuumed and
// analysed, as its own maintenance does after a large load.
#pragma once

#include "schema.h"
#include "storage.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace scoretest {

inline constexpr const char* kProlific =
    "00000000000000000000000000000000000000000000000000000000000f423f";

inline constexpr const char* kMillionSqlite = R"(
PRAGMA cache_size = -262144;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999),
rows AS (SELECT i, 'Land' || char(65 + i % 26) AS c,
                CASE WHEN i % 35 = 1 THEN 1733097600 + i % 86400
                     ELSE 1800000000 - 86400 * 8 - (i % 1460) * 86400 - i % 86400 END AS t,
                CASE WHEN i % 10 = 0 THEN 999999 ELSE i % 100000 END AS who FROM n)
INSERT INTO results (name, country, score, at, week, month, country_key, check_state, origin,
                     player, game, issued, day, daily_seed, ranked)
SELECT 'P' || who, c, (i * 7919) % 1000003, t,
       CAST(strftime('%s', date(t, 'unixepoch', 'weekday 0', '-6 days')) AS INTEGER),
       CAST(strftime('%s', date(t, 'unixepoch', 'start of month')) AS INTEGER), lower(c),
       CASE WHEN i % 3 = 0 THEN 'verified' ELSE 'refused' END,
       CASE WHEN i % 5 = 1 THEN 3 ELSE 1 END, printf('%064x', who), i, t - 600,
       CASE WHEN i % 5 = 1 THEN t - t % 86400 END, CASE WHEN i % 5 = 1 THEN 7 END,
       CASE WHEN i % 10 = 1 THEN 1 ELSE 0 END
FROM rows;
COMMIT;
)";

inline constexpr const char* kMillionPostgres = R"(
SET maintenance_work_mem = '256MB';
INSERT INTO results (name, country, score, at, week, month, country_key, check_state, origin,
                     player, game, issued, day, daily_seed, ranked)
SELECT 'P' || who, c, (i::bigint * 7919) % 1000003, t,
       extract(epoch FROM date_trunc('week', to_timestamp(t) AT TIME ZONE 'UTC'))::bigint,
       extract(epoch FROM date_trunc('month', to_timestamp(t) AT TIME ZONE 'UTC'))::bigint,
       lower(c), CASE WHEN i % 3 = 0 THEN 'verified' ELSE 'refused' END,
       CASE WHEN i % 5 = 1 THEN 3 ELSE 1 END, lpad(to_hex(who), 64, '0'), i, t - 600,
       CASE WHEN i % 5 = 1 THEN t - t % 86400 END, CASE WHEN i % 5 = 1 THEN 7 END,
       CASE WHEN i % 10 = 1 THEN 1 ELSE 0 END
FROM (SELECT i, 'Land' || chr(65 + i % 26) AS c,
             CASE WHEN i % 35 = 1 THEN 1733097600 + i % 86400
                  ELSE 1800000000 - 86400 * 8 - (i % 1460) * 86400 - i % 86400 END AS t,
             CASE WHEN i % 10 = 0 THEN 999999 ELSE i % 100000 END AS who
      FROM generate_series(0, 999999) AS i) AS rows;
)";

// Fills the database `db` (a SQLite file or a PostgreSQL URL) that the server has made and
// that holds no result yet; what went wrong, or "".
inline std::string FillMillionRows(const std::string& db) {
    scoreserver::OpenStorage(db, 1).reset(); // the schema, as the server makes it
    if (!db.starts_with("postgres")) {
        sqlite3* handle = nullptr;
        if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return "cannot open " + db;
        std::vector<std::pair<std::string, std::string>> indexes, triggers;
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', "
                           "'trigger') AND tbl_name IN ('results', 'bests') AND sql IS NOT NULL",
                           -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            (std::string(reinterpret_cast<const char*>(sqlite3_column_text(list, 0))) == "index"
                 ? indexes
                 : triggers)
                .emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)),
                              reinterpret_cast<const char*>(sqlite3_column_text(list, 2)));
        sqlite3_finalize(list);
        if (indexes.size() < 6 || triggers.size() < 4) {
            sqlite3_close(handle);
            return "the schema has fewer indexes or triggers than it should";
        }
        std::string fill;
        for (const auto& index : indexes) fill += "DROP INDEX " + index.first + ";\n";
        for (const auto& trigger : triggers) fill += "DROP TRIGGER " + trigger.first + ";\n";
        fill += kMillionSqlite;
        fill += std::string(scoreserver::kFillBests);
        for (const auto& index : indexes) fill += index.second + ";\n";
        for (const auto& trigger : triggers) fill += trigger.second + ";\n";
        char* error = nullptr;
        std::string failed;
        if (sqlite3_exec(handle, fill.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            failed = error ? error : "the fill failed";
        sqlite3_free(error);
        sqlite3_close(handle);
        return failed;
    }
    PGconn* conn = PQconnectdb(db.c_str());
    PGresult* listed =
        PQexec(conn, "SELECT indexname, indexdef FROM pg_indexes WHERE tablename IN "
                     "('results', 'bests') AND indexname NOT IN ('results_pkey', 'bests_pkey')");
    std::string fill = "ALTER TABLE results DISABLE TRIGGER results_bests;\n";
    for (int row = 0; row < PQntuples(listed); ++row)
        fill += std::string("DROP INDEX ") + PQgetvalue(listed, row, 0) + ";\n";
    fill += kMillionPostgres;
    fill += std::string(scoreserver::kFillBests);
    for (int row = 0; row < PQntuples(listed); ++row)
        fill += std::string(PQgetvalue(listed, row, 1)) + ";\n";
    fill += "ALTER TABLE results ENABLE TRIGGER results_bests;\n";
    std::string failed = PQntuples(listed) < 6 ? "the schema has fewer indexes than it should" : "";
    PQclear(listed);
    // VACUUM runs outside a transaction: statements of their own.
    for (const std::string& statement :
         {fill, std::string("VACUUM ANALYZE results"), std::string("VACUUM ANALYZE bests")}) {
        PGresult* done = PQexec(conn, statement.c_str());
        if (failed.empty() && PQresultStatus(done) != PGRES_COMMAND_OK)
            failed = PQerrorMessage(conn);
        PQclear(done);
    }
    PQfinish(conn);
    return failed;
}

} // namespace scoretest
