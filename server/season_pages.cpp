// The daily run's boards and the archives of closed periods (docs/daily.md), as HTML and
// JSON, made of the world page's own parts.
#include "page.h"

#include <algorithm>

namespace scoreserver {

namespace {

// The loops below run to the smaller of this and the number of results, so a period with two
// results names a 1st and a 2nd and never reads past the end.
constexpr size_t kWinners = 3;
constexpr const char* kPlaces[kWinners] = {"1st", "2nd", "3rd"};

// "the week of 2027-01-04 to 2027-01-10", "the month of 2027-01", "the daily run of 2027-01-15".
std::string PeriodTitle(Period kind, std::int64_t start) {
    const std::string first = DateText(start);
    switch (kind) {
    case Period::Week:
        // PeriodEnd is the first second after the period: for the week from 2027-01-04 that is the
        // start of 2027-01-11, and a day less gives its last day, 2027-01-10.
        return "the week of " + first + " to " + DateText(PeriodEnd(kind, start) - 86400);
    case Period::Month:
        return "the month of " + first.substr(0, 7);
    default:
        return "the daily run of " + first;
    }
}

// The text is escaped here and the target goes in as it stands, so callers pass plain text and a
// target already fit for an attribute.
std::string Link(const std::string& target, const std::string& text) {
    return "<a href=\"" + target + "\">" + HtmlEscape(text) + "</a>";
}

// Leaves the nav element open so that each page can add its own links; the caller has to close it
// before other content.
std::string Opening(const std::string& title) {
    return PageHead(title) + "<nav>" + Link(std::string(kTableLink), "World high scores");
}

} // namespace

std::string DailyPage(const std::vector<StoredResult>& board, const PageView& view) {
    const std::int64_t day = *view.daily, today = PeriodStart(Period::Day, view.now);
    std::string page = Opening("Korvanta daily run: " + DateText(day));
    page += Link(DailyLink(day - 86400), "the day before");
    // Today's board gets neither link, since the next day has not begun and the archive of an
    // unfinished day is refused.
    if (day < today) {
        page += Link(DailyLink(day + 86400), "the day after");
        page += Link(ArchiveLink(Period::Day, day), "the day's winners");
    }
    page += "</nav>\n<p>Everyone plays the same levels each day (UTC). A player's first daily "
            "game of the day is their ranked attempt; the later ones are practice. Only runs "
            "the server replayed and verified are shown.</p>\n";
    if (day >= today)
        page += "<p class=\"run\">The day's runs can be watched when it is over.</p>\n";
    AppendRows(page, board, true, view.now);
    return page;
}

std::string DailyJson(const std::vector<StoredResult>& board, const PageView& view) {
    const std::int64_t day = *view.daily;
    // The same moment ends the day here as in DailyPage: from the first second of the next day on,
    // "over" is true.
    std::string json = "{\"daily\":\"" + DateText(day) + "\",\"over\":" +
                       (view.now >= PeriodEnd(Period::Day, day) ? "true" : "false") +
                       ",\"verified_only\":true,";
    // The text so far ends in a comma inside an open object; AppendJsonResults has to write the
    // rest, the closing brace included.
    AppendJsonResults(json, board, view.now);
    return json;
}

std::string ArchivePage(const std::vector<StoredResult>& results, bool kept, const PageView& view) {
    const Period kind = *view.archive;
    const std::int64_t start = view.start, next = PeriodEnd(kind, start);
    std::string page = Opening("Korvanta: the winners of " + PeriodTitle(kind, start));
    const std::string word(ArchiveKindKey(kind));
    // The second before the start lies in the previous period whatever its length: from 2027-03-01
    // it falls on 2027-02-28, whose month starts on 2027-02-01.
    page += Link(ArchiveLink(kind, PeriodStart(kind, start - 1)), "the " + word + " before");
    // The following period is linked once it is over too, because SeasonOf answers 404 for an
    // archive whose end is still ahead.
    if (PeriodEnd(kind, next) <= view.now)
        page += Link(ArchiveLink(kind, next), "the " + word + " after");
    if (kind == Period::Day) page += Link(DailyLink(start), "the day's board");
    page += "</nav>\n";
    if (!results.empty()) {
        page += "<ol class=\"winners\">\n";
        for (size_t i = 0; i < std::min(kWinners, results.size()); ++i) {
            const StoredResult& winner = results[i];
            page += "<li><span class=\"place\">" + std::string(kPlaces[i]) + "</span> <strong>";
            AppendHtml(page, winner.name);
            page += "</strong> ";
            AppendHtml(page, winner.country);
            page += " <span class=\"num\">" + std::to_string(winner.score) + "</span>";
            // ScoreService::Recording tests Watchable as well and answers 403 where it fails, so
            // the link is left out rather than lead to a refusal.
            if (winner.check == CheckState::Verified && Watchable(winner, view.now))
                page += " <a href=\".." + RecordingPath(winner.id) + "\">watch</a>";
            page += "</li>\n";
        }
        page += "</ol>\n";
    }
    page += kept
                ? "<p class=\"run\">Kept as it stood once the period was over.</p>\n"
                : "<p class=\"run\">Not final yet: runs of the period may still be verified.</p>\n";
    // A day's archive shows verified runs whatever the server's setting, so it carries the note
    // even when verifiedOnly is false; ArchiveJson follows the same rule.
    if (view.verifiedOnly || kind == Period::Day) page += kVerifiedOnly;
    page += kind == Period::Day ? "<h2>The day's board</h2>\n" : "<h2>Each player's best</h2>\n";
    AppendRows(page, results, true, view.now);
    return page;
}

std::string ArchiveJson(const std::vector<StoredResult>& results, bool kept, const PageView& view) {
    const Period kind = *view.archive;
    std::string json =
        "{\"archive\":\"" + std::string(ArchiveKindKey(kind)) + "\",\"start\":\"" +
        DateText(view.start) + "\",\"last_day\":\"" +
        DateText(PeriodEnd(kind, view.start) - 86400) + "\",\"kept\":" + (kept ? "true" : "false") +
        ",\"verified_only\":" + (view.verifiedOnly || kind == Period::Day ? "true" : "false") +
        ",\"winners\":[";
    // Places count from 1 while the index counts from 0. The winners are repeated in the full list
    // that follows.
    for (size_t i = 0; i < std::min(kWinners, results.size()); ++i)
        json += (i ? "," : "") + JsonResult(static_cast<int>(i) + 1, results[i], view.now);
    json += "],";
    AppendJsonResults(json, results, view.now);
    return json;
}

} // namespace scoreserver
