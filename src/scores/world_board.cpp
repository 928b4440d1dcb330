/*
 * Makes the addresses of the world view's boards and recordings, and turns a board's JSON into
 * rows for the game to show. ReadBoard passes each text of a row through a filter of its own
 * before keeping it, so names, check states and run paths have a known form and length. A kept run
 * path can then go to RunUrl, which joins it to the service's address unchecked.
 */
#include "scores/world_board.h"

#include "scores/json_reader.h"

#include <algorithm>
#include <cctype>

namespace scores {

namespace {

// What the game's font can print: printable ASCII; each other character (a byte of UTF-8
// after its first) becomes one '?'.
std::string Printable(std::string_view text) {
    std::string out;
    // The limit counts characters written, not bytes read: "Zoë" is four bytes but gives "Zo?", as
    // the byte after the first of "ë" adds nothing.
    for (size_t i = 0; i < text.size() && out.size() < kBoardTextMost; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f)
            out += static_cast<char>(c);
        else if (c < 0x80 || c >= 0xc0)
            out += '?';
    }
    return out;
}

// A check state as the service words it: lower-case letters and spaces, briefly.
std::string CheckWord(std::string_view word) {
    const auto fits = [](unsigned char c) { return std::islower(c) || c == ' '; };
    // An unfit word is dropped whole rather than cut, so it reads as no state given.
    if (word.size() > 20 || !std::all_of(word.begin(), word.end(), fits)) return {};
    return std::string(word);
}

} // namespace

std::string BoardUrl(std::string_view service, Board board) {
    return std::string(service) + "/cgi/version.pl?show&prg=Korvanta&" +
           (board == Board::Week ? "period=week" : "daily=yesterday") + "&format=json";
}

bool IsRunPath(std::string_view path) {
    constexpr std::string_view kFolder = "/runs/", kSuffix = ".krun";
    if (!path.starts_with(kFolder) || !path.ends_with(kSuffix)) return false;
    // The folder ends in '/' and the suffix begins with '.', so the two cannot overlap and the
    // length cannot wrap below zero; "/runs/.krun" leaves an empty id.
    const std::string_view id =
        path.substr(kFolder.size(), path.size() - kFolder.size() - kSuffix.size());
    return !id.empty() && id.size() <= 18 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string RunUrl(std::string_view service, std::string_view runPath) {
    return std::string(service) + std::string(runPath);
}

std::optional<std::vector<BoardRow>> ReadBoard(std::string_view json, size_t most) {
    const auto board = ReadJson(json);
    if (!board || board->kind != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* results = board->Field("results");
    if (!results || results->kind != JsonValue::Kind::Array) return std::nullopt;
    std::vector<BoardRow> rows;
    for (const JsonValue& r : results->items) {
        if (rows.size() >= most) break;
        // Entries skipped here or below do not count towards `most`; later ones take their place.
        if (r.kind != JsonValue::Kind::Object) continue;
        const auto name = r.TextField("name");
        const auto score = r.NumberField("score");
        if (!name || !score) continue;
        BoardRow row;
        // A row without a rank gets its place among the rows kept so far: with two kept, the next
        // is 3.
        row.rank = r.NumberField("rank").value_or(static_cast<int64_t>(rows.size()) + 1);
        row.name = Printable(*name);
        row.country = Printable(r.TextField("country").value_or(""));
        row.score = *score;
        row.check = CheckWord(r.TextField("check").value_or(""));
        // An unfit path costs the row only its recording; the row itself stays.
        if (const auto run = r.TextField("run"); run && IsRunPath(*run)) row.run = *run;
        rows.push_back(std::move(row));
    }
    // An empty "results" gives an empty list, which differs from nothing: the board is there but
    // has no rows.
    return rows;
}

} // namespace scores
