/*
 * Turns one RequestRecord into a single log line, either plain text with fields parted by spaces
 * or a JSON object. Both take the time from UtcTime. The text form passes client, method, path and
 * note through EscapeForLog, while the JSON form quotes its strings with JsonText, so a line break
 * in those fields cannot split a record.
 */
#include "request_log.h"

#include <cstdio>
#include <ctime>

namespace scoreserver {

namespace {

std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte of 0x80 or more would be negative without this cast, and
        // %04x would print it sign-extended.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Bytes, not characters: the log stays valid JSON whatever the client sent.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

// Backslash is escaped too, so an escape in the log can't be confused with text the client sent: a
// newline becomes \x0a, while a literal \x0a comes out as \x5cx0a.
std::string EscapeForLog(std::string_view text, bool keepSpaces) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((c == ' ' && !keepSpaces) || c == '\\' || byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string UtcTime(std::chrono::system_clock::time_point time) {
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    // gmtime_r fills the caller's own tm, so concurrent calls share no buffer.
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis % 1000));
    return text;
}

std::string LogLine(const RequestRecord& record) {
    char duration[32];
    std::snprintf(duration, sizeof duration, " %.2f ms", record.milliseconds);
    // A status of 0 prints as a dash here, while JsonLogLine keeps the number 0.
    std::string line =
        UtcTime(record.time) + " " + EscapeForLog(record.client) + " " +
        EscapeForLog(record.method) + " " + EscapeForLog(record.path) + record.queryKind + " " +
        (record.status ? std::to_string(record.status) : std::string("-")) + duration;
    // The note comes last and in parentheses, so its spaces can stay without blurring the fields
    // before it.
    if (!record.note.empty()) line += " (" + EscapeForLog(record.note, true) + ")";
    return line;
}

std::string JsonLogLine(const RequestRecord& record) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", record.milliseconds);
    return "{\"time\":" + JsonText(UtcTime(record.time)) +
           ",\"client\":" + JsonText(record.client) + ",\"method\":" + JsonText(record.method) +
           ",\"path\":" + JsonText(record.path) + ",\"query\":" + JsonText(record.queryKind) +
           ",\"route\":" + JsonText(record.route) + ",\"status\":" + std::to_string(record.status) +
           ",\"ms\":" + duration + ",\"note\":" + JsonText(record.note) + "}";
}

} // namespace scoreserver
