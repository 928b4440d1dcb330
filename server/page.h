// The world table as a finished HTML page (no scripts) and as JSON; every value escaped.
#pragma once

#include "storage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

struct PageView {
    Period period = Period::All;
    std::string country; // empty: every country
    bool verifiedOnly = false;
    bool eachPlayer = true; // each player's best, or every result
    std::string player;     // a player's page (PlayerOf), or empty for the table
    // In the table's place: a day's board (`daily`, the day's start), or the archive of a
    // closed period (`archive`, its kind; `start`, its first day).
    std::optional<std::int64_t> daily;
    std::optional<Period> archive;
    std::int64_t start = 0;
    // The service's clock: which runs may be watched, which periods are over.
    std::int64_t now = 0;
};

// Where a verified result's recording is downloaded: "/runs/17.krun"; and back, nullopt for
// any other path.
std::string RecordingPath(std::int64_t id);
std::optional<std::int64_t> RecordingId(std::string_view path);

// "week", "month" or "all"; nullopt for anything else.
std::optional<Period> ParsePeriod(std::string_view text);
std::string_view PeriodKey(Period period);
// The table's view: "best" (each player's best, true) or "all" (every result, false).
std::optional<bool> ParseTableView(std::string_view text);

// The archives' kinds: "day", "week" or "month"; nullopt for anything else.
std::optional<Period> ParseArchiveKind(std::string_view text);
std::string_view ArchiveKindKey(Period kind);

std::string HtmlEscape(std::string_view text);
void AppendHtml(std::string& out, std::string_view text);
std::string JsonEscape(std::string_view text);

std::string HtmlPage(const std::vector<StoredResult>& best, const PageView& view);
std::string JsonTable(const std::vector<StoredResult>& best, const PageView& view);
// One player's results (view.player), best first, with the runs to watch.
std::string PlayerPage(const std::vector<StoredResult>& results, const PageView& view);
std::string PlayerJson(const std::vector<StoredResult>& results, const PageView& view);

// The parts every page is made of (season_pages.cpp builds the daily boards and archives
// of them too).
inline constexpr std::string_view kTableLink = "?prg=Korvanta&amp;show&amp;type=0";
// The head of a page titled `title`, its style and its heading.
std::string PageHead(std::string_view title);
// The start of the last closed period of `kind` (a day, week or month).
std::int64_t LastClosed(Period kind, std::int64_t now);
// Links to a closed period's archive and to a day's board.
std::string ArchiveLink(Period kind, std::int64_t start);
std::string DailyLink(std::int64_t day);
// The line of links to the daily run and the last closed periods' winners.
void AppendSeasonsNav(std::string& page, std::int64_t now);
// The table of `results` in place order, the page's end after it; names link their players'
// pages with `linkPlayer`.
void AppendRows(std::string& page, const std::vector<StoredResult>& results, bool linkPlayer,
                std::int64_t now);
// "\"results\":[...]}" and the end of the JSON object.
void AppendJsonResults(std::string& json, const std::vector<StoredResult>& results,
                       std::int64_t now);
// One result as a JSON object, its place first.
std::string JsonResult(int rank, const StoredResult& result, std::int64_t now);
inline constexpr std::string_view kVerifiedOnly =
    "<p>Only results whose run the server replayed and verified are shown.</p>\n";

// A day's board: the day's ranked attempts, verified ones only (view.daily).
std::string DailyPage(const std::vector<StoredResult>& board, const PageView& view);
std::string DailyJson(const std::vector<StoredResult>& board, const PageView& view);
// A closed period's archive (view.archive, view.start): its winners and each player's best;
// `kept` whether as kept or as the tables stand while the period settles.
std::string ArchivePage(const std::vector<StoredResult>& results, bool kept, const PageView& view);
std::string ArchiveJson(const std::vector<StoredResult>& results, bool kept, const PageView& view);

} // namespace scoreserver
