#include "service.h"

#include "digest.h"
#include "page.h"
#include "scores/codec.h"

#include <sys/random.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace scoreserver {

namespace {

// `outcome`: what the metrics and the log count a refused submission or upload as.
Reply Refuse(int status, std::string_view reason, std::string outcome = {}) {
    return PlainReply(status, "ERR|" + std::string(reason), std::move(outcome));
}

// The database failed: the player is told the service is unavailable, the log says why.
Reply Unavailable(const std::exception& error, std::string outcome = {}) {
    Reply reply = Refuse(503, "service unavailable", std::move(outcome));
    reply.logNote = error.what();
    reply.databaseError = true;
    return reply;
}

std::optional<std::string> Param(const Query& query, const std::string& key) {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name or a country as the game types it; what is wrong with it otherwise.
std::optional<std::string> FieldRefusal(std::string_view field, std::string_view text) {
    const scores::FieldFault fault = scores::CheckFieldText(text);
    if (fault == scores::FieldFault::None) return std::nullopt;
    return scores::FieldFaultText(field, fault);
}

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

bool IsCheckValue(std::string_view p) {
    if (p.size() != 32) return false;
    for (char c : p)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool Banned(const std::vector<Ban>& bans, const std::string& name, const IpAddress& client) {
    for (const auto& ban : bans) {
        if (ban.kind == "name" && LowerCase(ban.value) == LowerCase(name)) return true;
        if (ban.kind == "address") {
            auto cidr = ParseCidr(ban.value);
            if (cidr && cidr->Contains(client)) return true;
        }
    }
    return false;
}

struct ParsedView {
    PageView view;
    bool json = false;
    std::string error;
};

ParsedView ViewOf(const Query& query) {
    ParsedView parsed;
    if (auto type = Param(query, "type"); type && *type != "0") {
        parsed.error = "unknown table";
        return parsed;
    }
    if (auto period = Param(query, "period")) {
        auto known = ParsePeriod(*period);
        if (!known) {
            parsed.error = "unknown period";
            return parsed;
        }
        parsed.view.period = *known;
    }
    if (auto country = Param(query, "country")) {
        if (auto refusal = FieldRefusal("country", *country)) {
            parsed.error = *refusal;
            return parsed;
        }
        parsed.view.country = *country;
    }
    parsed.json = Param(query, "format") == "json";
    return parsed;
}

std::string PageKey(const ParsedView& view, std::int64_t start) {
    return LowerCase((view.json ? "json|" : "html|") + std::to_string(start) + "|" +
                     view.view.country);
}

} // namespace

std::string NewCheckValue() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw std::runtime_error("no random source");
        got += static_cast<size_t>(n);
    }
    return Hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

ScoreService::ScoreService(Storage& storage, ServiceSettings settings)
    : storage_(storage), settings_(std::move(settings)) {}

ScoreService::QueueWait ScoreService::Queue() {
    RunQueueStatus status = storage_.QueueStatus();
    if (status.length == 0) return {};
    return {status.length, std::max<std::int64_t>(0, Now() - status.oldestQueued)};
}

std::int64_t ScoreService::Now() const {
    return settings_.clock ? settings_.clock() : UnixNow();
}

std::optional<Reply> ScoreService::Quick(const Query& query, const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program");
    if (query.contains("hs")) return std::nullopt;
    if (query.contains("version")) {
        if (!storage_.ChecksInMemory()) return std::nullopt;
        return Handle(query, client);
    }
    if (!query.contains("show")) return Refuse(400, "unknown request");
    auto view = ViewOf(query);
    if (!view.error.empty()) return Refuse(400, view.error);
    return CachedPage(PageKey(view, PeriodStart(view.view.period, Now())));
}

Reply ScoreService::Handle(const Query& query, const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program");
    try {
        if (query.contains("version")) return Check(client);
        if (query.contains("hs")) return Submit(query, client);
        if (query.contains("show")) return Show(query);
    } catch (const std::exception& error) {
        return Unavailable(error, query.contains("hs") ? "unavailable" : "");
    }
    return Refuse(400, "unknown request");
}

Reply ScoreService::Check(const IpAddress& client) {
    std::int64_t now = Now();
    std::string p = NewCheckValue();
    switch (storage_.AllowAndIssueCheck(ClientKey(client), settings_.checks,
                                        {p, NetworkKey(client), now,
                                         now - settings_.checkLifetimeSeconds,
                                         settings_.checkNetworkQuota})) {
    case CheckOutcome::RateLimited:
        return Refuse(429, "too many checks");
    case CheckOutcome::OverQuota:
        return Refuse(429, "too many open checks from your network");
    case CheckOutcome::Issued:
        break;
    }
    // The client takes the fifth field, counting "OK" as the first.
    return PlainReply(200, "OK|" + std::string(kProgram) + "|1|" +
                               std::to_string(settings_.checkLifetimeSeconds) + "|" + p + "|");
}

Reply ScoreService::Submit(const Query& query, const IpAddress& client) {
    std::int64_t now = Now();
    // Counted before anything else, so guessing check values costs the same as submitting.
    if (!storage_.Allow("submit", ClientKey(client), now, settings_.submissions))
        return Refuse(429, "too many submissions", "rate_limited");
    auto encoded = Param(query, "inf");
    if (!encoded) return Refuse(400, "missing submission", "malformed");
    if (encoded->size() > kMaxEncodedLength) return Refuse(400, "submission too long", "malformed");
    auto text = scores::DecodeText(*encoded);
    auto fields = text ? scores::ParseSubmissionText(*text) : std::nullopt;
    if (!fields) return Refuse(400, "malformed submission", "malformed");
    if (fields->key != std::string(1, scores::ScoreKeyChar))
        return Refuse(400, "wrong key", "wrong_key");
    if (auto refusal = FieldRefusal("name", fields->name)) return Refuse(400, *refusal, "bad_name");
    if (auto refusal = FieldRefusal("country", fields->country))
        return Refuse(400, *refusal, "bad_country");
    auto score = ScoreValue(fields->score, settings_.maxScore);
    if (!score) return Refuse(400, "implausible score", "implausible_score");
    // Only what this service issues can be spent: anything else (bytes the database would
    // not take as text, a NUL and more after a good value) is refused here.
    if (!IsCheckValue(fields->p)) return Refuse(403, "unknown check value", "unknown_check");
    std::string name = fields->name.empty() ? "Anonymous" : fields->name;
    if (Banned(storage_.Bans(), name, client))
        return Refuse(403, "refused by the operator", "banned");
    StoredResult result{name, fields->country, *score, now, 0};
    const RankWanted wanted{settings_.rankWithin, settings_.requireVerified};
    auto spent = storage_.SpendCheckAndStore(fields->p, now - settings_.checkLifetimeSeconds,
                                             result, wanted);
    const char* outcome = "accepted";
    std::optional<std::int64_t> rank;
    if (spent.stored) {
        result.id = *spent.stored;
        rank = spent.rank;
    } else if (spent.spentOn && spent.spentOn->name == result.name &&
               spent.spentOn->country == result.country && spent.spentOn->score == result.score) {
        // The game sends a submission again when it cannot know whether the first arrived
        // (a restart while sending): the same result on the same check value is answered
        // as the first time, and stored once.
        result = *spent.spentOn;
        outcome = "resent";
        rank = storage_.Rank(result, wanted.most, wanted.verifiedOnly);
    } else {
        return Refuse(403, "unknown, spent or expired check value", "unknown_check");
    }
    // Older games read only the leading "OK"; the rank follows it for those that want it.
    std::string body = "OK";
    if (rank) body += "|rank=" + std::to_string(*rank);
    return PlainReply(200, body, outcome);
}

Reply ScoreService::Upload(const Query& query, const std::string& recording,
                           const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program", "malformed");
    try {
        std::int64_t now = Now();
        if (!storage_.Allow("run", ClientKey(client), now, settings_.uploads))
            return Refuse(429, "too many recordings", "rate_limited");
        if (recording.size() > settings_.maxRecordingBytes)
            return Refuse(413, "recording too large", "too_large");
        if (recording.empty()) return Refuse(400, "no recording", "malformed");
        auto p = Param(query, "p");
        if (!p || !IsCheckValue(*p)) return Refuse(403, "unknown check value", "unknown_check");
        switch (storage_.StoreRun({*p, recording, now, now - settings_.recordingWindowSeconds})) {
        case UploadOutcome::Stored:
            if (settings_.runQueued) settings_.runQueued();
            return PlainReply(200, "OK", "stored");
        case UploadOutcome::AlreadyStored:
            return PlainReply(200, "OK", "resent");
        case UploadOutcome::Different:
            return Refuse(409, "a different recording is stored for that result", "different");
        case UploadOutcome::TooLate:
            return Refuse(403, "too late for a recording of that result", "too_late");
        case UploadOutcome::Unknown:
            break;
        }
        return Refuse(403, "unknown check value", "unknown_check");
    } catch (const std::exception& error) {
        return Unavailable(error, "unavailable");
    }
}

Reply ScoreService::Recording(std::string_view path) {
    auto id = RecordingId(path);
    if (!id) return Refuse(404, "not found");
    try {
        auto recording = storage_.VerifiedRecording(*id);
        if (!recording) return Refuse(404, "not found");
        Reply reply;
        reply.contentType = kRunType;
        reply.shared = std::make_shared<const std::string>(std::move(*recording));
        reply.disposition = "attachment; filename=\"korvanta-" + std::to_string(*id) + ".krun\"";
        return reply;
    } catch (const std::exception& error) {
        return Unavailable(error);
    }
}

Reply ScoreService::Show(const Query& query) {
    auto view = ViewOf(query);
    if (!view.error.empty()) return Refuse(400, view.error);
    std::int64_t start = PeriodStart(view.view.period, Now());
    std::string key = PageKey(view, start);
    if (auto cached = CachedPage(key)) return *cached;
    std::uint64_t generation = storage_.Generation();
    auto built = std::chrono::steady_clock::now();
    view.view.verifiedOnly = settings_.requireVerified;
    auto best =
        storage_.Best({view.view.period, start, view.view.country, 100, settings_.requireVerified});
    Reply reply;
    reply.contentType = view.json ? "application/json" : "text/html; charset=utf-8";
    reply.shared = std::make_shared<const std::string>(view.json ? JsonTable(best, view.view)
                                                                 : HtmlPage(best, view.view));
    std::lock_guard lock(pagesMutex_);
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    pages_[key] = {reply, generation, built};
    return reply;
}

std::optional<Reply> ScoreService::CachedPage(const std::string& key) {
    std::uint64_t generation = storage_.Generation();
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(pagesMutex_);
    auto cached = pages_.find(key);
    if (cached != pages_.end() && cached->second.generation == generation &&
        now - cached->second.built < kPageLifetime)
        return cached->second.reply;
    return std::nullopt;
}

} // namespace scoreserver
