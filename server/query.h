// The request target as the client sent it, split into its path and its query, both
// percent-decoded ('+' is a space in the query). Decoded bytes are kept as they are, NUL
// bytes included, so that a value with junk after a NUL never passes for a shorter one.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace scoreserver {

using Query = std::multimap<std::string, std::string>;

struct Target {
    std::string path;
    std::string rawQuery; // as sent, for the log's kind of query
    Query query;
};

std::string PercentDecode(std::string_view text, bool plusIsSpace);
Target ParseTarget(std::string_view target);

} // namespace scoreserver
