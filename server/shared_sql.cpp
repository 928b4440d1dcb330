/*
 * Builds the statement texts that differ by database or by board: parameter marks for PostgreSQL,
 * and the insert that copies a board's first places into the archive.
 */
#include "shared_sql.h"

namespace scoreserver {

std::string PostgresSql(std::string_view sql) {
    std::string out(sql);
    // No statement of ours has a question mark of its own (in a text, say).
    for (char& c : out)
        if (c == '?') c = '$';
    return out;
}

std::string KeepPlacesSql(bool day, bool verified, std::string_view onlyIf) {
    const std::string top =
        day ? "SELECT score, at, id AS result_id FROM results WHERE" DAILY_BOARD_WHERE
              "?2 ORDER BY score DESC, at, id LIMIT ?4"
            : std::string(
                  "SELECT score, at, result_id FROM bests WHERE kind = ?1 AND verified = ") +
                  (verified ? "1" : "0") +
                  " AND period = ?2 ORDER BY score DESC, at, result_id LIMIT ?4";
    std::string sql = "INSERT INTO archive_places (kind, start, verified, place, result_id)"
                      " SELECT CAST(?1 AS INTEGER), CAST(?2 AS BIGINT), ";
    sql += verified ? "1" : "0";
    // Numbers the places from 1 in the same order the inner list was cut by; if the two orders
    // differed, the numbers would not match the board.
    sql += ", row_number() OVER (ORDER BY score DESC, at, result_id), result_id FROM (" + top +
           ") top";
    if (!onlyIf.empty()) sql += " WHERE " + std::string(onlyIf);
    return sql;
}

} // namespace scoreserver
