#include "service.h"

#include "digest.h"
#include "page.h"
#include "run_header.h"
#include "scores/codec.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

namespace scoreserver {

namespace {

constexpr std::size_t kMaxLetters = 10;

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

bool LettersOnly(std::string_view text) {
    if (text.size() > kMaxLetters) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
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

// A decimal number as the game writes one: no sign, no leading zero, at most 2^63 - 1.
std::optional<std::int64_t> DecimalValue(std::string_view text) {
    if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

bool Banned(const std::vector<Ban>& bans, const std::string& name, const IpAddress& client,
            const std::string& pk) {
    for (const auto& ban : bans) {
        if (ban.kind == "name" && LowerCase(ban.value) == LowerCase(name)) return true;
        if (ban.kind == "key" && !pk.empty() && ban.value == pk) return true;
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
        if (!LettersOnly(*country)) {
            parsed.error = "country must be at most 10 letters";
            return parsed;
        }
        parsed.view.country = *country;
    }
    if (auto each = Param(query, "view")) {
        auto known = ParseTableView(*each);
        if (!known) {
            parsed.error = "unknown view";
            return parsed;
        }
        parsed.view.eachPlayer = *known;
    }
    if (auto player = Param(query, "player")) {
        // A key, or the name of results sent without one.
        if (FromHex(*player, 32))
            parsed.view.player = *player;
        else if (!player->empty() && LettersOnly(*player))
            parsed.view.player = PlayerOf(StoredResult{*player, {}, 0, 0});
        else
            parsed.error = "player must be a key (64 hexadecimal digits) or a name";
    }
    parsed.json = Param(query, "format") == "json";
    return parsed;
}

// Every choice of the page in its key: a week and a month may start at the same second.
std::string PageKey(const ParsedView& view, std::int64_t start) {
    return LowerCase(std::string(view.json ? "json|" : "html|") +
                     std::string(PeriodKey(view.view.period)) + "|" + std::to_string(start) + "|" +
                     (view.view.eachPlayer ? "best|" : "all|") + view.view.country + "|" +
                     view.view.player);
}

bool AllZero(std::string_view bytes) {
    for (char c : bytes)
        if (c != 0) return false;
    return true;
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
    : storage_(storage), settings_(std::move(settings)) {
    if (!settings_.signingKey)
        throw std::invalid_argument("the score service needs its signing key");
}

ScoreService::QueueWait ScoreService::Queue() {
    RunQueueStatus status = storage_.QueueStatus();
    if (status.length == 0) return {};
    std::int64_t nowMs = settings_.clock ? Now() * 1000 : NowMs();
    return {status.length, std::max<std::int64_t>(0, Now() - status.oldestQueued),
            static_cast<double>(status.frames * kFrameMs) / 1000,
            std::max(0.0, static_cast<double>(nowMs - status.earliestDue) / 1000)};
}

std::string ScoreService::HealthLines(const QueueWait& queue) const {
    std::string lines = "queued runs: " + std::to_string(queue.length) + ", the oldest waiting " +
                        std::to_string(queue.oldestSeconds) + " s";
    if (queue.length > 0) {
        char more[96];
        std::snprintf(more, sizeof more, ", %.1f hours of play, %s", queue.playSeconds / 3600,
                      queue.behindSeconds > 0 ? "" : "none late");
        lines += more;
        if (queue.behindSeconds > 0) {
            std::snprintf(more, sizeof more, "the run due first late by %.0f s",
                          queue.behindSeconds);
            lines += more;
        }
    }
    return lines + "\nverifiers: " + settings_.verifiers + "\n";
}

std::int64_t ScoreService::Now() const {
    return settings_.clock ? settings_.clock() : UnixNow();
}

std::optional<Reply> ScoreService::Quick(const Query& query, const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program");
    if (query.contains("hs") || query.contains("game") || query.contains("runstate"))
        return std::nullopt;
    if (query.contains("servicekey")) return ServiceKey();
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
        if (query.contains("game")) return Game(query, client);
        if (query.contains("servicekey")) return ServiceKey();
        if (query.contains("runstate")) return RunState(query);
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

std::int64_t ScoreService::NextGameNumber() {
    std::lock_guard lock(gamesMutex_);
    if (nextGame_ == gamesEnd_) {
        nextGame_ = storage_.ReserveGameNumbers(kGameBlock);
        gamesEnd_ = nextGame_ + kGameBlock;
    }
    return nextGame_++;
}

Reply ScoreService::Game(const Query& query, const IpAddress& client) {
    auto pkHex = Param(query, "pk");
    auto pk = pkHex ? FromHex(*pkHex, 32) : std::nullopt;
    if (!pk) return Refuse(400, "pk must be 64 lower-case hexadecimal digits");
    std::int64_t now = Now();
    if (!storage_.Allow("game", ClientKey(client), now, settings_.games))
        return Refuse(429, "too many games");
    if (!storage_.Allow("game_key", *pkHex, now, settings_.keyGames))
        return Refuse(429, "too many games for this player");
    for (const auto& ban : storage_.Bans())
        if (ban.kind == "key" && ban.value == *pkHex) return Refuse(403, "refused by the operator");
    std::int64_t game = NextGameNumber();
    std::string signature = settings_.signingKey->Sign(
        GameNumberMessage(*pk, static_cast<std::uint64_t>(game), static_cast<std::uint64_t>(now)));
    return PlainReply(200, "OK|" + std::to_string(game) + "|" + std::to_string(now) + "|" +
                               Hex(signature));
}

Reply ScoreService::ServiceKey() const {
    return PlainReply(200, "OK|" + Hex(settings_.signingKey->PublicKey()));
}

Reply ScoreService::RunState(const Query& query) {
    auto digest = Param(query, "d");
    if (!digest || !FromHex(*digest, 32))
        return Refuse(400, "d must be 64 lower-case hexadecimal digits");
    auto state = storage_.RunState(*digest);
    if (!state) return Refuse(404, "not found");
    return PlainReply(200, "OK|" + std::string(CheckStateName(*state)));
}

std::optional<Reply> ScoreService::ProvePlayer(const Query& query,
                                               const scores::SubmissionFields& fields,
                                               StoredResult& result) const {
    auto pkHex = Param(query, "pk");
    if (!pkHex) {
        // An older game: kept, never verified.
        result.check = CheckState::NotChecked;
        return std::nullopt;
    }
    auto pk = FromHex(*pkHex, 32);
    auto game = DecimalValue(Param(query, "g").value_or(""));
    auto issued = DecimalValue(Param(query, "t").value_or(""));
    auto gsHex = Param(query, "gs").value_or(""), digest = Param(query, "d").value_or("");
    auto gs = FromHex(gsHex, 64);
    auto signature = FromHex(Param(query, "sig").value_or(""), 64);
    if (!pk || !game || !issued || !gs || !FromHex(digest, 32) || !signature)
        return Refuse(400, "malformed player fields", "malformed");
    SubmissionProof proof{fields.name,
                          fields.score,
                          fields.country,
                          fields.p,
                          digest,
                          static_cast<std::uint64_t>(*game),
                          static_cast<std::uint64_t>(*issued)};
    if (!SignatureHolds(*signature, SubmissionMessage(proof), *pk))
        return Refuse(403, "the submission's signature does not hold", "bad_signature");
    const bool offline = AllZero(*gs);
    if (!offline && !SignatureHolds(*gs,
                                    GameNumberMessage(*pk, static_cast<std::uint64_t>(*game),
                                                      static_cast<std::uint64_t>(*issued)),
                                    settings_.signingKey->PublicKey()))
        return Refuse(403, "the game number was not issued by this service to this player",
                      "bad_game");
    result.origin = offline ? Origin::Offline : Origin::Issued;
    result.check = offline ? CheckState::Offline : CheckState::NoRun;
    result.pk = *pkHex;
    result.game = *game;
    result.issued = *issued;
    result.gameSignature = gsHex;
    result.digest = digest;
    return std::nullopt;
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
    if (!LettersOnly(fields->name))
        return Refuse(400, "name must be at most 10 letters", "bad_name");
    if (!LettersOnly(fields->country))
        return Refuse(400, "country must be at most 10 letters", "bad_country");
    auto score = ScoreValue(fields->score, settings_.maxScore);
    if (!score) return Refuse(400, "implausible score", "implausible_score");
    // Only what this service issues can be spent: anything else (bytes the database would
    // not take as text, a NUL and more after a good value) is refused here.
    if (!IsCheckValue(fields->p)) return Refuse(403, "unknown check value", "unknown_check");
    std::string name = fields->name.empty() ? std::string(kAnonymousName) : fields->name;
    StoredResult result{name, fields->country, *score, now, 0};
    if (auto refused = ProvePlayer(query, *fields, result)) return *refused;
    if (Banned(storage_.Bans(), name, client, result.pk))
        return Refuse(403, "refused by the operator", "banned");
    const RankWanted wanted{settings_.rankWithin, settings_.requireVerified};
    auto spent = storage_.SpendCheckAndStore(fields->p, now - settings_.checkLifetimeSeconds,
                                             result, wanted);
    const char* outcome = "accepted";
    std::optional<std::int64_t> rank;
    if (spent.stored) {
        result.id = *spent.stored;
        rank = spent.rank;
    } else if (spent.refusal == StoreRefusal::NameTaken) {
        return Refuse(403, "the name " + result.name + " belongs to another player", "name_taken");
    } else if (spent.refusal == StoreRefusal::GameRanked) {
        return Refuse(409, "that game was ranked already", "game_ranked");
    } else if (spent.spentOn && spent.spentOn->name == result.name &&
               spent.spentOn->country == result.country && spent.spentOn->score == result.score &&
               spent.spentOn->pk == result.pk && spent.spentOn->game == result.game) {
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
        RunUpload upload;
        upload.p = *p;
        upload.recording = recording;
        upload.now = now;
        upload.storedSince = now - settings_.recordingWindowSeconds;
        upload.network = NetworkKey(client);
        upload.frames = RecordingFrames(recording).value_or(0);
        upload.queue = settings_.queue;
        upload.nowMs = settings_.clock ? now * 1000 : NowMs();
        switch (storage_.StoreRun(upload)) {
        case UploadOutcome::Stored:
            if (settings_.runQueued) settings_.runQueued();
            return PlainReply(200, "OK", "stored");
        case UploadOutcome::AlreadyStored:
            return PlainReply(200, "OK", "resent");
        case UploadOutcome::Different:
            return Refuse(409, "a different recording is stored for that result", "different");
        case UploadOutcome::TooLate:
            return Refuse(403, "too late for a recording of that result", "too_late");
        case UploadOutcome::Kept:
            return PlainReply(200, "OK", "kept");
        case UploadOutcome::NoPlayer:
            return Refuse(403, "a result sent without a player's key takes no recording",
                          "no_player");
        case UploadOutcome::NotNamed:
            return Refuse(409, "not the recording the submission named", "not_named");
        case UploadOutcome::Busy:
            return Refuse(503, "the verifiers are busy: send the recording again later", "busy");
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
    Reply reply;
    reply.contentType = view.json ? "application/json" : "text/html; charset=utf-8";
    if (!view.view.player.empty()) {
        // Where only verified results show, so do a player's.
        auto results = storage_.PlayerResults(view.view.player, 100, settings_.requireVerified);
        reply.shared = std::make_shared<const std::string>(
            view.json ? PlayerJson(results, view.view) : PlayerPage(results, view.view));
    } else {
        auto best = storage_.Best({view.view.period, start, view.view.country, 100,
                                   settings_.requireVerified, view.view.eachPlayer});
        reply.shared = std::make_shared<const std::string>(view.json ? JsonTable(best, view.view)
                                                                     : HtmlPage(best, view.view));
    }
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
