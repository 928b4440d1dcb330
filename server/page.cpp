/*
 * Renders lists of stored results as HTML pages or JSON text, and turns period, view and
 * recording-path text into values and back. A page is one string built front to back: PageHead
 * opens the document, the caller appends navigation and notes, and AppendRows ends it with the
 * table and the closing tags. JSON is built the same way, with AppendJsonResults closing the
 * object its caller opened. Neither sorts: ranks are positions in the vector, so callers pass
 * results already in rank order. The functions keep no state; the clock comes in as an argument.
 */
#include "page.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

namespace scoreserver {

namespace {

// Shared by RecordingPath and RecordingId, so that the two stay each other's inverse when the form
// changes.
constexpr std::string_view kRunFolder = "/runs/", kRunExtension = ".krun";

// `key` is the value used in links, the form and the JSON; `title` is the text a reader sees. Both
// are views of string literals, so a key handed out by PeriodKey stays valid for the whole run.
struct PeriodRow {
    Period period;
    std::string_view key;
    std::string_view title;
};

// The order here is the order of the links on the page. All must stay last, because RowOf falls
// back to the last row. Period::Day has no row, as the table offers no view of a single day.
constexpr std::array kPeriods = {
    PeriodRow{Period::Week, "week", "This week"},
    PeriodRow{Period::Month, "month", "This month"},
    PeriodRow{Period::All, "all", "All time"},
};

const PeriodRow& RowOf(Period period) {
    for (const auto& row : kPeriods)
        if (row.period == period) return row;
    // Reached for a period without a row: Period::Day gives the row of "all". ArchiveKindKey
    // therefore handles Day before it comes here.
    return kPeriods.back();
}

// A name or a country in a link of the page: letters and single spaces, each space the
// query's '+'.
std::string QueryValue(std::string_view text) {
    std::string value(text);
    // "New Zealand" becomes "New+Zealand". Nothing is percent-encoded, so text with characters
    // that mean something in a URL does not belong here.
    std::replace(value.begin(), value.end(), ' ', '+');
    return HtmlEscape(value);
}

// Builds a link that carries all three choices of the table, so that changing one keeps the
// others. The separators are written as "&amp;" because the link goes straight into an href
// attribute; escaping it again would break it.
std::string ViewLink(Period period, std::string_view country, bool eachPlayer) {
    std::string link = std::string(kTableLink) + "&amp;period=";
    link += RowOf(period).key;
    // Each player's best is the view a link without `view` stands for, so only the other one is
    // named; the form in HtmlPage follows the same rule.
    if (!eachPlayer) link += "&amp;view=all";
    if (!country.empty()) link += "&amp;country=" + QueryValue(country);
    return link;
}

// A result's player page: by key, or by name for a result sent without one.
std::string PlayerLink(const StoredResult& result) {
    return std::string(kTableLink) +
           "&amp;player=" + QueryValue(result.pk.empty() ? result.name : result.pk);
}

// The narrow-screen rules pick columns by number: the second and third are Name and Country, the
// last is Date. Reordering the columns of kTableHead or AppendRow means changing these selectors
// too.
constexpr std::string_view kStyle = R"(
body { font-family: sans-serif; background: #15181e; color: #e8e8e8; margin: 2em auto; max-width: 46em; padding: 0 0.5em; }
h1 { font-size: 1.6em; color: #ffd24a; }
nav a, nav strong { margin-right: 1em; }
a { color: #8cc8ff; }
table { border-collapse: collapse; width: 100%; margin-top: 1em; }
th, td { padding: 0.3em 0.8em; text-align: left; border-bottom: 1px solid #333a44; }
th { color: #ffd24a; }
th.num, td.num { text-align: right; font-variant-numeric: tabular-nums; }
.verified { color: #7ddc7d; white-space: nowrap; }
.run { color: #a8adb5; font-size: 0.9em; }
form { margin-top: 1em; }
nav.seasons { margin-top: 0.8em; }
nav.seasons span { margin-right: 0.4em; color: #a8adb5; }
nav.seasons a { white-space: nowrap; }
h2 { font-size: 1.2em; color: #ffd24a; margin-top: 1.5em; }
ol.winners { list-style: none; padding: 0; font-size: 1.15em; }
ol.winners li { margin: 0.4em 0; }
.place { display: inline-block; min-width: 2.5em; color: #ffd24a; }
@media (max-width: 32em) {
  body { margin: 1em auto; font-size: 13px; }
  h1 { font-size: 1.4em; }
  th, td { padding: 0.3em 0.2em; }
  td:last-child { white-space: nowrap; }
  td:nth-child(2), td:nth-child(3) { overflow-wrap: anywhere; }
  input[name=country] { width: 7em; }
}
)";

// What the page says of a result's run. The words carry the meaning, the colour only
// repeats it; a verified result links its recording once it may be watched.
void AppendCheck(std::string& page, const StoredResult& result, std::int64_t now) {
    if (result.origin == Origin::Daily)
        page += result.ranked ? "<span class=\"run\">daily</span> "
                              : "<span class=\"run\" title=\"A daily game after the day's ranked "
                                "attempt\">daily, practice</span> ";
    switch (result.check) {
    case CheckState::Verified:
        page += "<span class=\"verified\" title=\"The server replayed this run and reached "
                "this score\">&#10003; verified</span>";
        // JsonResult makes the same test before it names a recording, so the page and the JSON
        // reveal a run at the same moment. Leaving the switch here keeps the link below from being
        // added.
        if (!Watchable(result, now)) {
            page += " <span class=\"run\" title=\"The day's runs can be watched when the day "
                    "is over\">watch tomorrow</span>";
            break;
        }
        // The ".." joins the path's leading slash: result 17 links to "../runs/17.krun", relative
        // to the address of the page.
        page += " <a href=\"..";
        page += RecordingPath(result.id);
        page += "\" title=\"The recording of this run, to watch in Korvanta\">watch</a>";
        break;
    case CheckState::Pending:
        page += "<span class=\"run\">being checked</span>";
        break;
    case CheckState::Refused:
        page += "<span class=\"run\" title=\"The replay of this run did not reach this "
                "score\">refused</span>";
        break;
    case CheckState::NotChecked:
        page += result.origin == Origin::None
                    ? "<span class=\"run\" title=\"Sent by an older game, without a player's "
                      "key\">not checked</span>"
                    : "<span class=\"run\" title=\"Recorded by another version of the "
                      "game\">not checked</span>";
        break;
    case CheckState::Offline:
        page += "<span class=\"run\" title=\"Played without a game number from this server: "
                "never verified\">offline</span>";
        break;
    // A result without a run gets no words, though a daily game still has the label added above.
    case CheckState::NoRun:
        break;
    }
}

} // namespace

std::string RecordingPath(std::int64_t id) {
    return std::string(kRunFolder) + std::to_string(id) + std::string(kRunExtension);
}

// Accepts just the form RecordingPath writes: "/runs/17.krun" gives 17, while "/runs/017.krun",
// "/runs/-5.krun" and "/runs/.krun" give nullopt.
std::optional<std::int64_t> RecordingId(std::string_view path) {
    if (!path.starts_with(kRunFolder) || !path.ends_with(kRunExtension)) return std::nullopt;
    // The length cannot wrap below zero: the folder ends in '/' and the extension starts with '.',
    // so the two cannot overlap in a path that passed both tests.
    std::string_view digits =
        path.substr(kRunFolder.size(), path.size() - kRunFolder.size() - kRunExtension.size());
    // No leading zeros: one name per recording.
    if (digits.empty() || digits.size() > 18 || digits[0] == '0') return std::nullopt;
    // At most 18 digits get this far, so the largest value is 999,999,999,999,999,999, which fits
    // in 64 signed bits; the multiplication below needs no overflow check.
    std::int64_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

std::optional<Period> ParsePeriod(std::string_view text) {
    for (const auto& row : kPeriods)
        if (row.key == text) return row.period;
    return std::nullopt;
}

std::string_view PeriodKey(Period period) {
    return RowOf(period).key;
}

// Compares with ArchiveKindKey's own words, so parsing and writing cannot drift apart. "all" is
// refused, since all time never closes.
std::optional<Period> ParseArchiveKind(std::string_view text) {
    for (Period kind : {Period::Day, Period::Week, Period::Month})
        if (ArchiveKindKey(kind) == text) return kind;
    return std::nullopt;
}

std::string_view ArchiveKindKey(Period kind) {
    return kind == Period::Day ? "day" : PeriodKey(kind);
}

// The result has three states: "all" gives an optional that holds false, which is not the same as
// nullopt. Test whether it has a value before reading the value.
std::optional<bool> ParseTableView(std::string_view text) {
    if (text == "best") return true;
    if (text == "all") return false;
    return std::nullopt;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendHtml(out, text);
    return out;
}

// Works in one pass over the input, so the '&' of an entity it writes is not escaped again. Text
// must go through once only: a second pass turns "&lt;" into "&amp;lt;". Both quote characters are
// covered, so the output also fits inside a quoted attribute. Other bytes, UTF-8 sequences among
// them, pass unchanged.
void AppendHtml(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass for a control
        // character below 0x20; the unsigned copy prevents that.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            // Six characters and the terminating null take 7 of the 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Takes the title unescaped and escapes it for both places it appears in. The body is left open
// for the caller; AppendRows closes it.
std::string PageHead(std::string_view title) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>";
    AppendHtml(page, title);
    page += "</title><style>";
    page += kStyle;
    page += "</style></head><body>\n<h1>";
    AppendHtml(page, title);
    page += "</h1>\n";
    return page;
}

namespace {

// Six columns, in the order in which AppendRow writes its cells; the colspan of the empty table's
// row in AppendRows is the same six.
constexpr std::string_view kTableHead =
    "<table>\n<tr><th class=\"num\">Rank</th><th>Name</th><th>Country</th>"
    "<th class=\"num\">Score</th><th>Run</th><th>Date</th></tr>\n";

// One row of a table: its place, the name (linked to the player's page), country, score,
// what became of its run, and the day it was sent.
void AppendRow(std::string& page, int place, const StoredResult& result, bool linkPlayer,
               std::int64_t now) {
    page += "<tr><td class=\"num\">";
    page += std::to_string(place);
    page += "</td><td>";
    if (linkPlayer) {
        page += "<a href=\"" + PlayerLink(result) + "\">";
        AppendHtml(page, result.name);
        page += "</a>";
    } else {
        AppendHtml(page, result.name);
    }
    page += "</td><td>";
    AppendHtml(page, result.country);
    page += "</td><td class=\"num\">";
    page += std::to_string(result.score);
    page += "</td><td>";
    AppendCheck(page, result, now);
    page += "</td><td>";
    page += DateText(result.at);
    page += "</td></tr>\n";
}

} // namespace

std::int64_t LastClosed(Period kind, std::int64_t now) {
    // One second before the current period's start lies in the period before, whose start is then
    // looked up. In March this steps from 1 March back into February and gives 1 February, with no
    // need to know how long a month is.
    return PeriodStart(kind, PeriodStart(kind, now) - 1);
}

std::string ArchiveLink(Period kind, std::int64_t start) {
    return std::string(kTableLink) + "&amp;archive=" + std::string(ArchiveKindKey(kind)) +
           "&amp;start=" + DateText(start);
}

std::string DailyLink(std::int64_t day) {
    return std::string(kTableLink) + "&amp;daily=" + DateText(day);
}

// The daily links carry the words "today" and "yesterday", to be resolved when followed; the
// winners' links carry dates worked out from `now`, so they keep naming the same period later.
void AppendSeasonsNav(std::string& page, std::int64_t now) {
    page +=
        "<nav class=\"seasons\"><span>Daily run:</span> <a href=\"" + std::string(kTableLink) +
        "&amp;daily=today\">today</a> <a href=\"" + std::string(kTableLink) +
        "&amp;daily=yesterday\">yesterday</a> <span>Winners:</span> <a href=\"" +
        ArchiveLink(Period::Day, LastClosed(Period::Day, now)) + "\">yesterday</a> <a href=\"" +
        ArchiveLink(Period::Week, LastClosed(Period::Week, now)) + "\">last week</a> <a href=\"" +
        ArchiveLink(Period::Month, LastClosed(Period::Month, now)) + "\">last month</a></nav>\n";
}

// Must be the last thing added to a page, since it writes the closing tags of the body and the
// document.
void AppendRows(std::string& page, const std::vector<StoredResult>& results, bool linkPlayer,
                std::int64_t now) {
    page += kTableHead;
    // 360 bytes a row is an estimate that spares repeated growth: 100 results reserve 36,064 bytes
    // beyond what the page holds. A longer page still grows as usual.
    page.reserve(page.size() + results.size() * 360 + 64);
    int place = 0;
    // Places run 1, 2, 3 by position, so equal scores get different places.
    for (const auto& result : results) AppendRow(page, ++place, result, linkPlayer, now);
    if (results.empty()) page += "<tr><td colspan=\"6\">No results yet.</td></tr>\n";
    page += "</table>\n</body></html>\n";
}

// `run`, `player`, `daily` and `attempt` are left out when they do not apply, so a reader of the
// JSON must allow for their absence.
std::string JsonResult(int rank, const StoredResult& result, std::int64_t now) {
    std::string json = "{\"rank\":" + std::to_string(rank) + ",\"name\":\"" +
                       JsonEscape(result.name) + "\",\"country\":\"" + JsonEscape(result.country) +
                       "\",\"score\":" + std::to_string(result.score) + ",\"date\":\"" +
                       DateText(result.at) + "\",\"check\":\"" +
                       std::string(CheckStateName(result.check)) + "\"";
    if (result.check == CheckState::Verified && Watchable(result, now))
        json += ",\"run\":\"" + RecordingPath(result.id) + "\"";
    if (!result.pk.empty()) json += ",\"player\":\"" + JsonEscape(result.pk) + "\"";
    if (result.origin == Origin::Daily)
        json += ",\"daily\":\"" + DateText(result.day) + "\",\"attempt\":\"" +
                (result.ranked ? "ranked" : "practice") + "\"";
    return json + "}";
}

// The object in `json` must be open and ready for another member, its last one followed by a
// comma. Nothing can be added after this call, as it closes the object.
void AppendJsonResults(std::string& json, const std::vector<StoredResult>& results,
                       std::int64_t now) {
    json += "\"results\":[";
    int rank = 0;
    for (const auto& result : results) {
        // `rank` still counts the results already written here, so the first gets no comma before
        // it; it is raised to the result's own place on the next line.
        if (rank > 0) json += ',';
        json += JsonResult(++rank, result, now);
    }
    json += "]}\n";
}

std::string HtmlPage(const std::vector<StoredResult>& best, const PageView& view) {
    std::string page = PageHead("Korvanta world high scores");
    page += "<nav>";
    for (const auto& row : kPeriods) {
        if (row.period == view.period)
            page += "<strong>" + std::string(row.title) + "</strong>";
        else
            page += "<a href=\"" + ViewLink(row.period, view.country, view.eachPlayer) + "\">" +
                    std::string(row.title) + "</a>";
    }
    page += view.eachPlayer ? "<strong>Each player's best</strong><a href=\"" +
                                  ViewLink(view.period, view.country, false) + "\">All results</a>"
                            : "<a href=\"" + ViewLink(view.period, view.country, true) +
                                  "\">Each player's best</a><strong>All results</strong>";
    // Sending a GET form replaces the whole query of the address, so the fixed parameters and the
    // current period travel as hidden fields; without them the choice of a country would lose the
    // rest.
    page += "</nav>\n<form method=\"get\" action=\"\">"
            "<input type=\"hidden\" name=\"prg\" value=\"Korvanta\">"
            "<input type=\"hidden\" name=\"show\" value=\"\">"
            "<input type=\"hidden\" name=\"type\" value=\"0\">"
            "<input type=\"hidden\" name=\"period\" value=\"";
    page += RowOf(view.period).key;
    page += "\">";
    if (!view.eachPlayer) page += "<input type=\"hidden\" name=\"view\" value=\"all\">";
    page += "<label>Country: <input name=\"country\" maxlength=\"10\" value=\"" +
            HtmlEscape(view.country) + "\"></label> <button type=\"submit\">Show</button>";
    // An empty country leaves the parameter out of the link, which drops the filter and keeps the
    // period and view.
    if (!view.country.empty())
        page += " <a href=\"" + ViewLink(view.period, "", view.eachPlayer) + "\">Every country</a>";
    page += "</form>\n";
    AppendSeasonsNav(page, view.now);
    if (view.verifiedOnly) page += kVerifiedOnly;
    AppendRows(page, best, true, view.now);
    return page;
}

std::string JsonTable(const std::vector<StoredResult>& best, const PageView& view) {
    std::string json = "{\"period\":\"" + std::string(RowOf(view.period).key) + "\",\"view\":\"" +
                       (view.eachPlayer ? "best" : "all") + "\",\"country\":\"" +
                       JsonEscape(view.country) +
                       (view.verifiedOnly ? "\",\"verified_only\":true," : "\",");
    // The last closed day, week and month, whose archives the page links.
    json += "\"archives\":{";
    // Month has to stay last in this list: its entry is the one that closes the `archives` object,
    // while the others end in a comma.
    for (Period kind : {Period::Day, Period::Week, Period::Month})
        json += "\"" + std::string(ArchiveKindKey(kind)) + "\":\"" +
                DateText(LastClosed(kind, view.now)) + (kind == Period::Month ? "\"}," : "\",");
    AppendJsonResults(json, best, view.now);
    return json;
}

std::string PlayerPage(const std::vector<StoredResult>& results, const PageView& view) {
    // The title takes the name on the first result, the best one, as a key's results may bear
    // different names. PageHead copies the text, so the temporary string need only last for the
    // call.
    std::string page = PageHead(results.empty() ? std::string("Korvanta: a player")
                                                : "Korvanta: " + results.front().name);
    page +=
        "<nav><a href=\"" + ViewLink(Period::All, "", true) + "\">World high scores</a></nav>\n";
    // Empty when the player is known by name alone, which selects the other sentence below.
    const std::string key = KeyOfPlayer(view.player);
    page += key.empty() ? "<p>Results sent under this name without a player's key.</p>\n"
                        : "<p class=\"run\">Player <code>" + HtmlEscape(key) + "</code></p>\n";
    if (view.verifiedOnly) page += kVerifiedOnly;
    // Names are not linked here: the links would lead back to this same page.
    AppendRows(page, results, false, view.now);
    return page;
}

// Gives `player` just as the view holds it, where PlayerPage shows the key taken out of it.
std::string PlayerJson(const std::vector<StoredResult>& results, const PageView& view) {
    std::string json = "{\"player\":\"" + JsonEscape(view.player) +
                       (view.verifiedOnly ? "\",\"verified_only\":true," : "\",");
    AppendJsonResults(json, results, view.now);
    return json;
}

} // namespace scoreserver
