// The world view's boards as the score service gives them (docs/daily.md): this week's table
// of each player's best and yesterday's daily board, as JSON, the first rows of each; and
// the recording of a row's run, which the game plays in its watch mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

enum class Board : uint8_t { Week, Yesterday };

// The rows the world view shows of each board.
constexpr size_t kBoardRows = 10;
// The longest name or country a row keeps, in characters; the service's are ten letters.
constexpr size_t kBoardTextMost = 16;

struct BoardRow {
    int64_t rank = 0;
    std::string name, country;
    int64_t score = 0;
    std::string check; // "verified", "pending", ...; empty when the service gave none
    std::string run;   // the recording's path on the service ("/runs/17.krun"), or empty
    bool operator==(const BoardRow&) const = default;
};

// GET /cgi/version.pl?show&prg=Korvanta&period=week&format=json, and
// ...&daily=yesterday&format=json.
std::string BoardUrl(std::string_view service, Board board);

// The first `most` rows of the board's "results"; nothing for a text that is not a board.
// A row without a name or a whole score is left out; names and countries keep printable
// characters alone (others become '?') and at most kBoardTextMost of them; a "run" that
// is not a path of the service's recordings is not kept.
std::optional<std::vector<BoardRow>> ReadBoard(std::string_view json, size_t most = kBoardRows);

// Whether a path is one of the service's recordings: "/runs/" digits ".krun".
bool IsRunPath(std::string_view path);
// The address of a row's recording on the service.
std::string RunUrl(std::string_view service, std::string_view runPath);

} // namespace scores
