/*
 * Answers a decoded query by handing it to one of three handlers. Check issues a fresh check
 * value, Submit accepts a result that spends such a value, and Show returns the table as a page or
 * as JSON. A client therefore has to ask for a check first and submit within checkLifetimeSeconds.
 * Checks and submissions are counted by separate limiters. Built pages are cached under
 * pagesMutex_ and tied to the storage's generation number.
 */
#include "service.h"

#include "page.h"
#include "scores/codec.h"

#include <sys/random.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace scoreserver {

namespace {

constexpr std::size_t kMaxLetters = 10;

Reply Refuse(int status, std::string_view reason) {
    return Reply{status, "text/plain; charset=utf-8", "ERR|" + std::string(reason), {}};
}

// Tells a missing key, nullopt, from a key whose value is an empty string.
std::optional<std::string> Param(const Query& query, const std::string& key) {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

bool LettersOnly(std::string_view text) {
    if (text.size() > kMaxLetters) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Takes digits only, so a sign or a space is refused. At most twelve digits keep the value far
// below the 64-bit limit, so the multiplication cannot overflow; "007" reads as 7.
std::optional<std::int64_t> ScoreValue(std::string_view text, std::int64_t max) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

} // namespace

std::string NewCheckValue() {
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop goes on from where it stopped.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw std::runtime_error("no random source");
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string p;
    for (unsigned char b : bytes) {
        // The high half comes first: the byte 0xa7 becomes "a7".
        p += kHex[b >> 4];
        p += kHex[b & 15];
    }
    return p;
}

// The limiters read settings_ and not the parameter, which has been moved from by then, so
// settings_ must stay declared before them.
ScoreService::ScoreService(Storage& storage, ServiceSettings settings)
    : storage_(storage), settings_(std::move(settings)), submissions_(settings_.submissions),
      checks_(settings_.checks) {}

std::int64_t ScoreService::Now() const {
    if (settings_.clock) return settings_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Reply ScoreService::Handle(const Query& query, const std::string& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program");
    try {
        // The first key found decides, so a query with both version and hs gets a check.
        if (query.contains("version")) return Check(client);
        if (query.contains("hs")) return Submit(query, client);
        if (query.contains("show")) return Show(query);
    } catch (const std::exception& error) {
        // The client gets a general text; the exception's own message goes only into logNote.
        Reply reply = Refuse(503, "service unavailable");
        reply.logNote = error.what();
        return reply;
    }
    return Refuse(400, "unknown request");
}

Reply ScoreService::Check(const std::string& client) {
    std::int64_t now = Now();
    if (!checks_.Allow(client, now)) return Refuse(429, "too many checks");
    std::string p = NewCheckValue();
    storage_.IssueCheck(p, now, now - settings_.checkLifetimeSeconds);
    // The client takes the fifth field, counting "OK" as the first.
    return Reply{200,
                 "text/plain; charset=utf-8",
                 "OK|" + std::string(kProgram) + "|1|" +
                     std::to_string(settings_.checkLifetimeSeconds) + "|" + p + "|",
                 {}};
}

// The tests of the fields come before the check value is spent, so a submission refused for its
// format, name or score leaves the value usable for another try.
Reply ScoreService::Submit(const Query& query, const std::string& client) {
    std::int64_t now = Now();
    // Counted before anything else, so guessing check values costs the same as submitting.
    if (!submissions_.Allow(client, now)) return Refuse(429, "too many submissions");
    auto encoded = Param(query, "inf");
    if (!encoded) return Refuse(400, "missing submission");
    if (encoded->size() > kMaxEncodedLength) return Refuse(400, "submission too long");
    auto text = scores::DecodeText(*encoded);
    auto fields = text ? scores::ParseSubmissionText(*text) : std::nullopt;
    if (!fields) return Refuse(400, "malformed submission");
    if (fields->key != std::string(1, scores::ScoreKeyChar)) return Refuse(400, "wrong key");
    if (!LettersOnly(fields->name)) return Refuse(400, "name must be at most 10 letters");
    if (!LettersOnly(fields->country)) return Refuse(400, "country must be at most 10 letters");
    auto score = ScoreValue(fields->score, settings_.maxScore);
    if (!score) return Refuse(400, "implausible score");
    if (fields->p.empty() || fields->p.size() > 64) return Refuse(403, "unknown check value");
    // LettersOnly accepts an empty name, which is stored as Anonymous. The time is the server's,
    // not one sent by the client.
    StoredResult result{fields->name.empty() ? "Anonymous" : fields->name, fields->country, *score,
                        now};
    // With a lifetime of 600 and now at 1700, a value issued at 1100 still counts and one issued
    // at 1099 does not.
    if (!storage_.SpendCheckAndStore(fields->p, now - settings_.checkLifetimeSeconds, result))
        return Refuse(403, "unknown, spent or expired check value");
    return Reply{200, "text/plain; charset=utf-8", "OK", {}};
}

Reply ScoreService::Show(const Query& query) {
    if (auto type = Param(query, "type"); type && *type != "0") return Refuse(400, "unknown table");
    PageView view;
    if (auto period = Param(query, "period")) {
        auto parsed = ParsePeriod(*period);
        if (!parsed) return Refuse(400, "unknown period");
        view.period = *parsed;
    }
    if (auto country = Param(query, "country")) {
        if (!LettersOnly(*country)) return Refuse(400, "country must be at most 10 letters");
        view.country = *country;
    }
    bool json = Param(query, "format") == "json";
    std::int64_t since = PeriodStart(view.period, Now());
    std::string key = (json ? "json|" : "html|") + std::to_string(since) + "|" + view.country;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Read before Best: a result stored while the page is being built then leaves it with an old
    // number, and the next request builds it again. Read afterwards, the number could hide a
    // missing row.
    std::uint64_t generation = storage_.Generation();
    auto now = std::chrono::steady_clock::now();
    {
        // Held only for the lookup, so the query and the page building do not block other
        // requests. Two requests may build the same page at once, and the later one replaces the
        // entry.
        std::lock_guard lock(pagesMutex_);
        auto cached = pages_.find(key);
        if (cached != pages_.end() && cached->second.generation == generation &&
            now - cached->second.built < kPageLifetime)
            return cached->second.reply;
    }
    auto best = storage_.Best({since, view.country, 100});
    Reply reply = json ? Reply{200, "application/json", JsonTable(best, view), {}}
                       : Reply{200, "text/html; charset=utf-8", HtmlPage(best, view), {}};
    std::lock_guard lock(pagesMutex_);
    // Dropping every page once 64 are kept bounds the map; a dropped page is simply built again
    // when asked for.
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    pages_[key] = {reply, generation, now};
    return reply;
}

} // namespace scoreserver
