// Statements written once for both databases, in SQLite's spelling (?N parameters, CAST
// where a parameter's type cannot be told from a column); PostgresSql turns them into
// PostgreSQL's ($N). Values only ever travel as parameters.
#pragma once

#include <string>
#include <string_view>

// A result's columns, in the order both storages read them.
#define RESULT_COLUMNS                                                                             \
    "id, name, country, score, at, check_state, origin, player, game, issued, game_signature,"     \
    " digest, day, daily_seed, ranked"
#define RESULT_COLUMNS_OF_R                                                                        \
    "r.id, r.name, r.country, r.score, r.at, r.check_state, r.origin, r.player, r.game,"           \
    " r.issued, r.game_signature, r.digest, r.day, r.daily_seed, r.ranked"

namespace scoreserver {

// ?N as $N.
std::string PostgresSql(std::string_view sql);

// The daily run: the number of a key's first daily game of a day (?1 the day, ?2 the key,
// ?3 the number), forgotten for days before ?1.
inline constexpr const char* kClaimDailySql =
    "INSERT INTO daily_attempts (day, pk, game) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING";
inline constexpr const char* kForgetDailySql = "DELETE FROM daily_attempts WHERE day < ?1";
inline constexpr const char* kRankedDailySql =
    "SELECT game FROM daily_attempts WHERE day = ?1 AND pk = ?2";

// The day's board (?1 the day, ?2 the places), on its own index.
#define DAILY_BOARD_WHERE " origin = 3 AND ranked = 1 AND check_state = 'verified' AND day = "
inline constexpr const char* kDailyBoardSql =
    "SELECT " RESULT_COLUMNS " FROM results WHERE" DAILY_BOARD_WHERE "?1"
    " ORDER BY score DESC, at ASC, id ASC LIMIT ?2";
// The attempts ahead of score ?1 stored at ?2 as ?3 on day ?5, counted up to ?4: the higher
// scores, and the equal ones stored earlier, each a range of the index.
inline constexpr const char* kDailyRankSql =
    "SELECT (SELECT count(*) FROM (SELECT 1 FROM results WHERE" DAILY_BOARD_WHERE "?5"
    " AND score > ?1 LIMIT ?4) a) + (SELECT count(*) FROM (SELECT 1 FROM results"
    " WHERE" DAILY_BOARD_WHERE "?5 AND score = ?1 AND (at < ?2 OR (at = ?2 AND id < ?3))"
    " LIMIT ?4) b)";

// The archives (kind ?1, start ?2): whether one is kept; marking it kept at ?3 (nothing when
// it was already); its places (?3 the verified variant) as they were kept.
inline constexpr const char* kArchiveKeptSql =
    "SELECT count(*) FROM archive_periods WHERE kind = ?1 AND start = ?2";
inline constexpr const char* kKeepPeriodSql = "INSERT INTO archive_periods (kind, start, kept)"
                                              " VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING";
inline constexpr const char* kKeptArchiveSql =
    "SELECT " RESULT_COLUMNS_OF_R " FROM archive_places a JOIN results r ON r.id = a.result_id"
    " WHERE a.kind = ?1 AND a.start = ?2 AND a.verified = ?3 ORDER BY a.place";
// The first ?4 places of the period into archive_places: each player's best of week or
// month ?2 (kind ?1) among all results or the verified ones, or day ?2's board; `onlyIf`, a
// condition for PostgreSQL's one statement that keeps the period and its places together.
std::string KeepPlacesSql(bool day, bool verified, std::string_view onlyIf = {});
// Whether a run of a result stored from ?1 to before ?2 waits for a verifier: the queue
// read from end to end (it is short; a month's results are not).
inline constexpr const char* kRunsQueuedSql =
    "SELECT count(*) FROM (SELECT 1 FROM run_queue q WHERE EXISTS (SELECT 1 FROM results r"
    " WHERE r.id = q.result_id AND r.at >= ?1 AND r.at < ?2) LIMIT 1) queued";
// The days, weeks and months (kind, start) of results stored before ?1 with no archive.
inline constexpr const char* kUnarchivedSql =
    "SELECT DISTINCT 0, week FROM results WHERE at < ?1 AND origin <> 3 AND NOT EXISTS"
    " (SELECT 1 FROM archive_periods p WHERE p.kind = 0 AND p.start = results.week)"
    " UNION SELECT DISTINCT 1, month FROM results WHERE at < ?1 AND origin <> 3 AND NOT EXISTS"
    " (SELECT 1 FROM archive_periods p WHERE p.kind = 1 AND p.start = results.month)"
    " UNION SELECT DISTINCT 3, day FROM results WHERE at < ?1 AND origin = 3 AND NOT EXISTS"
    " (SELECT 1 FROM archive_periods p WHERE p.kind = 3 AND p.start = results.day)";
// The results stored before ?1, but those an archive holds and those of a day (a daily
// game's), week or month (any other's) whose archive is not kept yet.
inline constexpr const char* kPruneSql =
    "DELETE FROM results WHERE at < ?1"
    " AND NOT EXISTS (SELECT 1 FROM archive_places a WHERE a.result_id = results.id)"
    " AND CASE WHEN origin = 3 THEN EXISTS (SELECT 1 FROM archive_periods p"
    "   WHERE p.kind = 3 AND p.start = results.day)"
    " ELSE EXISTS (SELECT 1 FROM archive_periods p WHERE p.kind = 0 AND p.start = results.week)"
    "   AND EXISTS (SELECT 1 FROM archive_periods p WHERE p.kind = 1"
    "   AND p.start = results.month) END";

} // namespace scoreserver
