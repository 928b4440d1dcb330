// One log line per request: time (UTC, milliseconds), client address after the proxy rule,
// method, path and kind of query (never its values), status and duration. Everything that
// came from the client is escaped, so no request can write a line of its own.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace scoreserver {

struct RequestRecord {
    std::chrono::system_clock::time_point time;
    std::string client;
    std::string method;
    std::string path;
    std::string queryKind; // "?version", "?hs", "?show", "?..." or ""
    int status = 0;        // 0: no reply (the note says why)
    double milliseconds = 0;
    std::string note;
    std::string route; // check, submit, page, json, health, metrics or other
};

// Bytes outside printable ASCII, and spaces and backslashes, as \xNN.
std::string EscapeForLog(std::string_view text, bool keepSpaces = false);
std::string LogLine(const RequestRecord& record);
std::string JsonLogLine(const RequestRecord& record);
std::string UtcTime(std::chrono::system_clock::time_point time);

} // namespace scoreserver
