#include "scores/score_request.h"

#include "scores/codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace scores {

namespace {

constexpr std::string_view kServicePath = "/cgi/version.pl";

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::optional<std::string> ParseServiceUrl(std::string_view url, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const auto colon = url.find("://");
    const std::string scheme = Lower(url.substr(0, colon));
    if (colon == std::string_view::npos || (scheme != "http" && scheme != "https"))
        return fail("the score service must be an http:// or https:// address, not '" +
                    std::string(url) + "'");
    std::string_view rest = url.substr(colon + 3);
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty() || rest.front() == '/')
        return fail("the score service address '" + std::string(url) + "' names no host");
    for (char c : rest)
        if (std::isspace(static_cast<unsigned char>(c)) ||
            std::iscntrl(static_cast<unsigned char>(c)))
            return fail("the score service address '" + std::string(url) +
                        "' holds spaces or control characters");
    return scheme + "://" + std::string(rest);
}

std::string CheckRequestUrl(std::string_view service) {
    return std::string(service) + std::string(kServicePath) + "?version&prg=Korvanta";
}

std::string WorldPageUrl(std::string_view service) {
    return std::string(service) + std::string(kServicePath) + "?prg=Korvanta&show&type=0";
}

std::string SubmissionRequestUrl(std::string_view service, std::string_view encoded) {
    return std::string(service) + std::string(kServicePath) +
           "?hs&prg=Korvanta&inf=" + std::string(encoded);
}

std::string RunUploadUrl(std::string_view service, std::string_view p) {
    // The value is the service's own text: anything but the unreserved characters is
    // escaped, so it cannot change the request.
    std::string escaped;
    for (unsigned char c : p) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            escaped += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return std::string(service) + std::string(kServicePath) + "?run&prg=Korvanta&p=" + escaped;
}

bool CheckReplyAccepted(std::string_view reply) {
    return reply.starts_with("OK");
}

std::string CheckValue(std::string_view reply) {
    std::string_view p;
    for (int field = 0; field < 5; ++field) {
        const auto bar = reply.find('|');
        if (bar == std::string_view::npos) return {};
        p = reply.substr(0, bar);
        reply.remove_prefix(bar + 1);
    }
    return std::string(p);
}

bool IsSubmission(std::string_view encoded) {
    const auto text = DecodeText(encoded);
    return text && ParseSubmissionText(*text) && EncodeText(*text) == encoded;
}

SubmissionReply ReadSubmissionReply(std::string_view reply) {
    SubmissionReply r;
    if (!reply.starts_with("OK")) {
        r.reason = std::string(reply.starts_with("ERR|") ? reply.substr(4) : reply);
        // A line of its own on standard error, whatever the service sent.
        for (char& c : r.reason)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        if (r.reason.size() > 200) r.reason.resize(200);
        if (r.reason.empty()) r.reason = "no reason given";
        return r;
    }
    r.accepted = true;
    constexpr std::string_view kRank = "|rank=";
    if (const auto at = reply.find(kRank); at != std::string_view::npos) {
        int rank = 0;
        const char* from = reply.data() + at + kRank.size();
        const auto [end, ec] = std::from_chars(from, reply.data() + reply.size(), rank);
        if (ec == std::errc() && end != from && rank > 0) r.rank = rank;
    }
    return r;
}

} // namespace scores
