/*
 * Builds the request addresses for the score service, reads its short text replies, and makes and
 * checks the signed part of a submission. It does no networking and keeps no state, so the caller
 * carries each result to the next step. A send goes from CheckRequestUrl to CheckValue, whose
 * value goes into SubmissionSigningText; SignedFields signs that text, and the submission's reply
 * is read by ReadSubmissionReply. Replies and kept submissions are checked for form here, and what
 * does not fit comes back as empty, nothing or a refusal.
 */
#include "scores/score_request.h"

#include "core/hex.h"
#include "scores/codec.h"
#include "scores/game_numbers.h"
#include "scores/player_key.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace scores {

namespace {

// BoardUrl in world_board.cpp spells this path out for itself, so a change here has to be made
// there too.
constexpr std::string_view kServicePath = "/cgi/version.pl";

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can hold.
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
    // The npos test also guards the substr below: without a "://", colon + 3 would wrap round to a
    // small number and cut the text at the wrong place.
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

// The encoded text goes in as it is, without the escaping that RunUploadUrl gives its value.
std::string SubmissionRequestUrl(std::string_view service, std::string_view encoded) {
    return std::string(service) + std::string(kServicePath) +
           "?hs&prg=Korvanta&inf=" + std::string(encoded);
}

// The signature begins with '&', so it simply continues the query; when empty, the address is that
// of an unsigned submission.
std::string SubmissionRequestUrl(std::string_view service, const EncodedSubmission& submission) {
    return SubmissionRequestUrl(service, submission.inf) + submission.signature;
}

std::string RunUploadUrl(std::string_view service, std::string_view p) {
    // The value is the service's own text: anything but the unreserved characters is
    // escaped, so it cannot change the request.
    std::string escaped;
    // Read as unsigned, so that c >> 4 stays within 0..15 for bytes from 0x80 up too; '&' (0x26)
    // becomes "%26".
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

// Each pass cuts one field off the front and the last one cut is kept: "OK|a|b|c|123|x" gives
// "123". "OK|a|b|c|123" gives nothing, because the fifth field too needs a '|' after it.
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
    // Encoding the decoded text again must give the same characters, which refuses any other
    // spelling that happens to decode to a valid submission.
    return text && ParseSubmissionText(*text) && EncodeText(*text) == encoded;
}

std::string RunDigest(std::span<const uint8_t> run) {
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    // sodium_init may be called again at no harm: it returns 1 once the library is set up and is
    // negative only on failure. The digest is then empty, which IsSignedFields refuses as a "&d="
    // value.
    if (sodium_init() < 0) return {};
    crypto_hash_sha256(digest.data(), run.data(), run.size());
    return HexOf(digest);
}

std::string SubmissionSigningText(std::string_view name, long long score, std::string_view country,
                                  std::string_view p, std::string_view digest,
                                  const GameNumber& number, const std::optional<DailySeal>& daily) {
    // The signature covers exactly these bytes, so the order of the fields and the newlines are
    // part of the format. The last line has no newline after it, whether that is the issue time or
    // a daily game's seed.
    std::string text = "korvanta submit 1\n";
    const std::string points = std::to_string(score);
    for (std::string_view field : {name, std::string_view(points), country, p, digest})
        (text += field) += '\n';
    text += std::to_string(number.number) + "\n" + std::to_string(number.issued);
    if (daily) text += "\n" + daily->day + "\n" + std::to_string(daily->seed);
    return text;
}

namespace {

// The signed fields' names, in order, and the lengths of their values (0: decimal digits).
struct SignedField {
    std::string_view name;
    size_t hexDigits;
};
// SignedFields pairs these names with its values by index and IsSignedFields expects them in this
// order, so a change here must be made to the values array as well.
constexpr SignedField kSignedFields[] = {{"&pk=", 64},  {"&g=", 0},  {"&t=", 0},
                                         {"&gs=", 128}, {"&d=", 64}, {"&sig=", 128}};
constexpr std::string_view kDayField = "&day=", kDailySeedField = "&ds=";

// "&day=YYYY-MM-DD&ds=SEED", the daily game's fields after the signed ones.
bool IsDailyFields(std::string_view fields) {
    if (!fields.starts_with(kDayField)) return false;
    fields.remove_prefix(kDayField.size());
    // The length is tested first so that the day is a full ten characters and remove_prefix below
    // stays within the text.
    if (fields.size() < 10 || !IsDay(fields.substr(0, 10))) return false;
    fields.remove_prefix(10);
    if (!fields.starts_with(kDailySeedField)) return false;
    fields.remove_prefix(kDailySeedField.size());
    uint32_t seed = 0;
    const auto [end, ec] = std::from_chars(fields.data(), fields.data() + fields.size(), seed);
    // The seed must fill the rest of the text and fit 32 bits: "12x" stops before the end, and
    // 4294967296 is out of range.
    return ec == std::errc() && end == fields.data() + fields.size() && !fields.empty() &&
           std::isdigit(static_cast<unsigned char>(fields.front()));
}

} // namespace

// Nothing here compares the arguments with signingText, so the caller must have built that text
// from the same number, digest and daily game, or the signature will not match the fields beside
// it.
std::string SignedFields(const PlayerKey& key, const GameNumber& number, std::string_view digest,
                         std::string_view signingText, const std::optional<DailySeal>& daily) {
    const std::string values[] = {HexOf(key.Public()),           std::to_string(number.number),
                                  std::to_string(number.issued), HexOf(number.service),
                                  std::string(digest),           HexOf(key.Sign(signingText))};
    std::string out;
    for (size_t i = 0; i < std::size(kSignedFields); ++i)
        (out += kSignedFields[i].name) += values[i];
    if (daily)
        out += std::string(kDayField) + daily->day + std::string(kDailySeedField) +
               std::to_string(daily->seed);
    return out;
}

bool IsSignedFields(std::string_view fields) {
    for (size_t i = 0; i < std::size(kSignedFields); ++i) {
        const std::string_view name = kSignedFields[i].name;
        const size_t hexDigits = kSignedFields[i].hexDigits;
        if (!fields.starts_with(name)) return false;
        fields.remove_prefix(name.size());
        // The last field has no '&' after it; find then gives npos, and min turns that into the
        // length of what is left.
        const size_t end = std::min(fields.find('&'), fields.size());
        const std::string_view value = fields.substr(0, end);
        const auto digit = [hexDigits](unsigned char c) {
            return hexDigits ? std::isxdigit(c) && !std::isupper(c) : std::isdigit(c);
        };
        // Hexadecimal values must have their exact length in lower case. Decimal ones are checked
        // for digits and length alone, not for the number they make.
        if (value.empty() || (hexDigits && value.size() != hexDigits) ||
            (!hexDigits && value.size() > 20) || !std::all_of(value.begin(), value.end(), digit))
            return false;
        fields.remove_prefix(end);
    }
    return fields.empty() || IsDailyFields(fields);
}

std::string KeptSubmissionText(const EncodedSubmission& submission) {
    return submission.inf + submission.signature;
}

std::optional<EncodedSubmission> ReadKeptSubmission(std::string_view text) {
    // Without an '&' the whole text is the encoded part and the signature stays empty, as for a
    // game of no player.
    const size_t at = std::min(text.find('&'), text.size());
    EncodedSubmission s{std::string(text.substr(0, at)), std::string(text.substr(at))};
    if (!IsSubmission(s.inf) || (!s.signature.empty() && !IsSignedFields(s.signature)))
        return std::nullopt;
    return s;
}

SubmissionReply ReadSubmissionReply(std::string_view reply) {
    SubmissionReply r;
    if (!reply.starts_with("OK")) {
        // A reply without "ERR|", such as an error page from something in between, becomes the
        // reason as a whole; this is why the length is capped below.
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
    // The rank is optional: "OK|rank=17" gives 17, while a missing, zero, negative, unreadable or
    // overflowing one leaves 0 and the result still counts as accepted.
    if (const auto at = reply.find(kRank); at != std::string_view::npos) {
        int rank = 0;
        const char* from = reply.data() + at + kRank.size();
        const auto [end, ec] = std::from_chars(from, reply.data() + reply.size(), rank);
        if (ec == std::errc() && end != from && rank > 0) r.rank = rank;
    }
    return r;
}

bool NameTaken(std::string_view reason) {
    // The first nine characters, the length of "the name ", are compared without regard to case;
    // the ending must match exactly.
    return Lower(reason.substr(0, 9)) == "the name " &&
           reason.ends_with(" belongs to another player");
}

std::string RunStateUrl(std::string_view service, std::string_view digest) {
    return std::string(service) + std::string(kServicePath) +
           "?runstate&prg=Korvanta&d=" + std::string(digest);
}

std::optional<std::string> ReadRunStateReply(std::string_view reply) {
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.remove_suffix(1);
    if (!reply.starts_with("OK|")) return std::nullopt;
    reply.remove_prefix(3);
    // Further fields are dropped, so "OK|verified|x" gives "verified"; without a second '|' the
    // whole rest is the state.
    reply = reply.substr(0, reply.find('|'));
    const auto word = [](unsigned char c) { return std::islower(c) || c == ' '; };
    if (reply.empty() || reply.size() > 20 || !std::all_of(reply.begin(), reply.end(), word))
        return std::nullopt;
    return std::string(reply);
}

} // namespace scores
