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

std::string HtmlEscape(std::string_view text);
void AppendHtml(std::string& out, std::string_view text);
std::string JsonEscape(std::string_view text);

std::string HtmlPage(const std::vector<StoredResult>& best, const PageView& view);
std::string JsonTable(const std::vector<StoredResult>& best, const PageView& view);
// One player's results (view.player), best first, with the runs to watch.
std::string PlayerPage(const std::vector<StoredResult>& results, const PageView& view);
std::string PlayerJson(const std::vector<StoredResult>& results, const PageView& view);

} // namespace scoreserver
