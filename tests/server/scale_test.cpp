// A million results, made in one statement inside the database, and every filter of the
// page and the JSON against the real process: each reads an index in rank order, so no
// page costs more than a few milliseconds (a scan of the table took seconds). The bound
// is loose for a shared machine and the sanitizer build; a scan misses it by far.
#include "server_fixture.h"
#include "server_process.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

using scoretest::Backend;
using scoretest::SecondsSince;
using SteadyClock = std::chrono::steady_clock;

constexpr std::int64_t kNow = 1'800'000'000; // Friday 2027-01-15 08:00 UTC

// 26 countries, times over four years before 2027-01-07, scores spread. The indexes the
// server made are dropped for the fill and made again after it from their own definitions,
// which is much faster than growing them row by row.
constexpr const char* kFillSqlite = R"(
PRAGMA cache_size = -262144;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999),
rows AS (SELECT i, 'Land' || char(65 + i % 26) AS c, 1800000000 - 86400 * 8 - (i % 1460) * 86400 - i % 86400 AS t FROM n)
INSERT INTO results (name, country, score, at, week, month, country_key)
SELECT 'P' || i, c, (i * 7919) % 1000003, t,
       CAST(strftime('%s', date(t, 'unixepoch', 'weekday 0', '-6 days')) AS INTEGER),
       CAST(strftime('%s', date(t, 'unixepoch', 'start of month')) AS INTEGER), lower(c)
FROM rows;
COMMIT;
)";

constexpr const char* kFillPostgres = R"(
SET maintenance_work_mem = '256MB';
INSERT INTO results (name, country, score, at, week, month, country_key)
SELECT 'P' || i, c, (i::bigint * 7919) % 1000003, t,
       extract(epoch FROM date_trunc('week', to_timestamp(t) AT TIME ZONE 'UTC'))::bigint,
       extract(epoch FROM date_trunc('month', to_timestamp(t) AT TIME ZONE 'UTC'))::bigint,
       lower(c)
FROM (SELECT i, 'Land' || chr(65 + i % 26) AS c,
             1800000000 - 86400 * 8 - (i % 1460) * 86400 - i % 86400 AS t
      FROM generate_series(0, 999999) AS i) AS rows;
)";

class ScaleTest : public scoretest::ByDatabase {};

TEST_P(ScaleTest, EveryFilterStaysCheapAtAMillionRows) {
    scoretest::TempFolder folder;
    std::string db =
        GetParam() == Backend::Sqlite ? folder.File("scores.sqlite") : scoretest::EmptyPostgres();
    ASSERT_FALSE(db.empty());
    auto fillStart = SteadyClock::now();
    scoreserver::OpenStorage(db, 1).reset(); // the schema, as the server makes it
    if (GetParam() == Backend::Sqlite) {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        std::vector<std::pair<std::string, std::string>> indexes;
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                           "tbl_name = 'results' AND sql IS NOT NULL",
                           -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        sqlite3_finalize(list);
        ASSERT_GE(indexes.size(), 6u);
        std::string fill;
        for (const auto& index : indexes) fill += "DROP INDEX " + index.first + ";\n";
        fill += kFillSqlite;
        for (const auto& index : indexes) fill += index.second + ";\n";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, fill.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
    } else {
        PGconn* conn = PQconnectdb(db.c_str());
        PGresult* listed = PQexec(conn, "SELECT indexname, indexdef FROM pg_indexes WHERE "
                                        "tablename = 'results' AND indexname <> 'results_pkey'");
        std::string fill;
        for (int row = 0; row < PQntuples(listed); ++row)
            fill += std::string("DROP INDEX ") + PQgetvalue(listed, row, 0) + ";\n";
        fill += kFillPostgres;
        for (int row = 0; row < PQntuples(listed); ++row)
            fill += std::string(PQgetvalue(listed, row, 1)) + ";\n";
        EXPECT_GE(PQntuples(listed), 6);
        PQclear(listed);
        PGresult* filled = PQexec(conn, (fill + "ANALYZE results;").c_str());
        EXPECT_EQ(PQresultStatus(filled), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(filled);
        PQfinish(conn);
    }
    std::printf("a million rows in %.1f s\n", SecondsSince(fillStart));

    // The page's clock is the system's: the fill's times are relative to 2027, so every
    // period but "all" may be empty today; a fresh country misses the page cache each time.
    scoretest::ServerProcess server(db, {}, folder.File("server.log"));
    ASSERT_TRUE(server.Ready());
    std::vector<double> costs;
    int filled = 0;
    for (const char* period : {"all", "week", "month"})
        for (const char* format : {"", "&format=json"})
            for (const char* country : {"", "LandH", "landq", "Nowhere", "Qqq"}) {
                std::string target = std::string("/cgi/version.pl?prg=Korvanta&show&type=0") +
                                     "&period=" + period + format +
                                     (*country ? std::string("&country=") + country : "");
                auto start = SteadyClock::now();
                auto reply = server.Fetch(target);
                costs.push_back(SecondsSince(start));
                ASSERT_TRUE(reply);
                ASSERT_EQ(reply->status, 200) << target;
                filled += reply->body.find("P") != std::string::npos &&
                          std::string(period) == "all" &&
                          std::string(country).rfind("Land", 0) == 0;
            }
    EXPECT_GE(filled, 2) << "the country pages of all time list their results";
    std::sort(costs.begin(), costs.end());
    std::printf("page costs: median %.2f ms, most %.2f ms\n", costs[costs.size() / 2] * 1000,
                costs.back() * 1000);
    EXPECT_LT(costs[costs.size() / 2], 0.02);
    EXPECT_LT(costs.back(), 0.25);

    // The same filters on the fill's own weeks and months, straight on the storage.
    auto storage =
        scoreserver::OpenStorage(db, scoreserver::StorageSettings{1, 5, 5000, 1000, 200000, false});
    using scoreserver::Period;
    std::int64_t old = kNow - 100 * 86400;
    double most = 0;
    for (Period period : {Period::Week, Period::Month})
        for (const char* country : {"", "LandH", "Nowhere"}) {
            auto start = SteadyClock::now();
            auto rows =
                storage->Best({period, scoreserver::PeriodStart(period, old), country, 100});
            most = std::max(most, SecondsSince(start));
            EXPECT_EQ(rows.empty(), std::string(country) == "Nowhere") << country;
        }
    EXPECT_LT(most, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Backends, ScaleTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

} // namespace
