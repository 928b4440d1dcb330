/*
 * Splits a request target at its first '?' into path and query, then cuts the query at '&' and
 * '='. Each piece is percent-decoded only after the cutting, so an encoded separator stays inside
 * its key or value: a=1%262 gives key a and value 1&2.
 */
#include "query.h"

namespace scoreserver {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape needs two hex digits after the '%'; a cut or malformed one, such as %4 at the
        // end or %zz, is copied through unchanged.
        if (c == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

Target ParseTarget(std::string_view target) {
    Target parsed;
    auto question = target.find('?');
    parsed.path = PercentDecode(target.substr(0, question), false);
    if (question == std::string_view::npos) return parsed;
    std::string_view rest = target.substr(question + 1);
    auto hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    parsed.rawQuery = std::string(rest);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? "" : rest.substr(amp + 1);
        if (pair.empty()) continue;
        auto equals = pair.find('=');
        std::string key = PercentDecode(pair.substr(0, equals), true);
        // A pair without '=' is kept with an empty value; a repeated key adds another entry, since
        // Query is a multimap.
        std::string value =
            equals == std::string_view::npos ? "" : PercentDecode(pair.substr(equals + 1), true);
        parsed.query.emplace(std::move(key), std::move(value));
    }
    return parsed;
}

} // namespace scoreserver
