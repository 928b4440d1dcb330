/*
 * Answers the score server's requests: it issues check values and signed game numbers, takes
 * submissions and recordings, and serves score pages. A caller can try Quick first, which answers
 * what it can at once and returns nothing where Handle has to do the work. A game gets a check
 * value and a number, sends its result with both, then uploads the recording under the same check
 * value; Submit and Upload check the fields and leave the storing to Storage. Numbers come from a
 * block reserved in storage, and finished pages are kept in a map, each under its own mutex.
 * Database errors thrown inside Handle, Upload and Recording become 503 replies.
 */
#include "service.h"

#include "archive.h"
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

// Tells an absent parameter from an empty one: without "country" this gives nullopt, while
// "country=" gives an empty string.
std::optional<std::string> Param(const Query& query, const std::string& key) {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

std::string LowerCase(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which the
    // bytes of UTF-8 text can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name or a country as the game types it; what is wrong with it otherwise.
std::optional<std::string> FieldRefusal(std::string_view field, std::string_view text) {
    const scores::FieldFault fault = scores::CheckFieldText(text);
    if (fault == scores::FieldFault::None) return std::nullopt;
    return scores::FieldFaultText(field, fault);
}

// Digits only, and at most 12 of them, so the sum stays below 10^12 and cannot overflow before it
// is compared with max. Leading zeros are accepted: "007" gives 7.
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

// The shape NewCheckValue produces: 16 bytes written as 32 hexadecimal digits. Upper-case digits
// are refused.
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
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 unsigned bits but not in
    // 63, so the sum is made unsigned and compared with the signed limit before the cast.
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Names match without regard to case and keys exactly; an empty pk, from a submission without a
// key, matches no key ban. An address ban is a network range, and one that does not parse matches
// no client.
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

// A request for a daily game's number, not for a day's board (?show&daily=DAY).
bool IsDailyNumber(const Query& query) {
    return query.contains("daily") && !query.contains("show");
}

// What ViewOf made of a query. The view may be used only while error is empty; status is the HTTP
// status to refuse with and means nothing otherwise.
struct ParsedView {
    PageView view;
    bool json = false;
    std::string error;
    int status = 400;
};

// A day's board or an archive in the view; false, with the error, when they are not asked
// for as docs/daily.md has them.
bool SeasonOf(const Query& query, ParsedView& parsed) {
    auto daily = Param(query, "daily"), archive = Param(query, "archive");
    if (!daily && !archive) return true;
    // Each refusal goes through here, so that the error, its status and the false result are set
    // together.
    auto fail = [&](std::string why, int status = 400) {
        parsed.error = std::move(why);
        parsed.status = status;
        return false;
    };
    // Refused rather than ignored, so that nobody takes a board for one filtered by a country or
    // player it was never filtered by.
    for (const char* other : {"period", "view", "country", "player"})
        if (query.contains(other))
            return fail("the daily board and the archives take no period, view, country or "
                        "player");
    PageView& view = parsed.view;
    const std::int64_t today = PeriodStart(Period::Day, view.now);
    if (daily) {
        if (archive) return fail("daily and archive do not go together");
        auto day = *daily == "today"       ? std::optional<std::int64_t>(today)
                   : *daily == "yesterday" ? std::optional<std::int64_t>(today - 86400)
                                           : ParseDate(*daily);
        if (!day) return fail("daily must be today, yesterday or a date (YYYY-MM-DD)");
        // A malformed request is a 400, but a well-formed day that lies ahead is a 404: the same
        // request succeeds once the day begins. Today itself is allowed.
        if (*day > today) return fail("that day has not begun", 404);
        view.daily = day;
        return true;
    }
    auto kind = ParseArchiveKind(*archive);
    if (!kind) return fail("archive must be day, week or month");
    // A missing start becomes an empty string and is refused here like any other text that is no
    // date.
    auto start = ParseDate(Param(query, "start").value_or(""));
    if (!start) return fail("start must be a date (YYYY-MM-DD)");
    // The start has to be the period's own first day, so that one period has one address and one
    // cache key. A week asked for from Wednesday 2027-01-06 is refused, since its PeriodStart is
    // Monday 2027-01-04.
    if (PeriodStart(*kind, *start) != *start)
        return fail(*kind == Period::Week    ? "a week starts on a Monday"
                    : *kind == Period::Month ? "a month starts on its first day"
                                             : "start must be a date (YYYY-MM-DD)");
    // An archive can be asked for from the very second its period ends, as the end is the first
    // second outside it.
    if (PeriodEnd(*kind, *start) > view.now) return fail("that period is not over yet", 404);
    view.archive = kind;
    view.start = *start;
    return true;
}

// Reads the choices of a page from the query and stops at the first that is wrong, except that a
// bad player is noted and the reading goes on. verifiedOnly is not read here: Show sets it from
// the settings.
ParsedView ViewOf(const Query& query, std::int64_t now) {
    ParsedView parsed;
    parsed.view.now = now;
    // One table exists: type may be left out or be "0", and anything else is refused.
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
    if (auto each = Param(query, "view")) {
        auto known = ParseTableView(*each);
        if (!known) {
            parsed.error = "unknown view";
            return parsed;
        }
        parsed.view.eachPlayer = *known;
    }
    // Text of 64 hexadecimal digits is taken as a key before it is tried as a name. A name is
    // turned by PlayerOf, from a result with no key, into the player that such results are looked
    // up by.
    if (auto player = Param(query, "player")) {
        // A key, or the name of results sent without one.
        if (FromHex(*player, 32))
            parsed.view.player = *player;
        else if (!player->empty() && scores::CheckFieldText(*player) == scores::FieldFault::None)
            parsed.view.player = PlayerOf(StoredResult{*player, {}, 0, 0});
        else
            parsed.error = "player must be a key (64 hexadecimal digits) or a name";
    }
    parsed.json = Param(query, "format") == "json";
    // Runs last and writes an error only when it fails itself, so an error about the player set
    // above survives and its result need not be looked at.
    SeasonOf(query, parsed);
    return parsed;
}

// Every choice of the page in its key: a week and a month may start at the same second. The
// day is in every key: it decides the seasons' links and which runs may be watched.
std::string PageKey(const ParsedView& parsed) {
    const PageView& view = parsed.view;
    std::string key = (parsed.json ? "json|" : "html|") +
                      std::to_string(PeriodStart(Period::Day, view.now)) + "|";
    // For example, yesterday's board as JSON, asked for on 2027-01-15, has the key
    // "json|1799971200|daily|1799884800": today's start, then the board's day.
    if (view.daily) return key + "daily|" + std::to_string(*view.daily);
    if (view.archive)
        return key + "archive|" + std::string(ArchiveKindKey(*view.archive)) + "|" +
               std::to_string(view.start);
    // Lower case lets requests that differ only in the case of a country or player share one
    // entry. The start of the period is in the key, so a new week or month never finds the page of
    // the last one.
    return LowerCase(key + std::string(PeriodKey(view.period)) + "|" +
                     std::to_string(PeriodStart(view.period, view.now)) + "|" +
                     (view.eachPlayer ? "best|" : "all|") + view.country + "|" + view.player);
}

// Also true for empty input; ProvePlayer passes a signature already decoded to 64 bytes.
bool AllZero(std::string_view bytes) {
    for (char c : bytes)
        if (c != 0) return false;
    return true;
}

} // namespace

// Draws 16 random bytes from the system and returns them as hexadecimal text. A failure throws
// instead of giving a predictable value; inside Handle that becomes a 503.
std::string NewCheckValue() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may return fewer bytes than asked for, so the loop goes on from where the last
        // call stopped until the array is full.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw std::runtime_error("no random source");
        got += static_cast<size_t>(n);
    }
    return Hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// The key is demanded at the start because the methods that sign or verify dereference it without
// a test of their own.
ScoreService::ScoreService(Storage& storage, ServiceSettings settings)
    : storage_(storage), settings_(std::move(settings)) {
    if (!settings_.signingKey)
        throw std::invalid_argument("the score service needs its signing key");
}

ScoreService::QueueWait ScoreService::Queue() {
    RunQueueStatus status = storage_.QueueStatus();
    if (status.length == 0) return {};
    // Due times are in milliseconds and Now() in seconds. With a clock set in the settings the
    // milliseconds derive from it, so that both measures follow the same clock.
    std::int64_t nowMs = settings_.clock ? Now() * 1000 : NowMs();
    // Both waits are held at zero or above: the earliest run may be due only later, which would
    // otherwise show as a negative delay. frames times kFrameMs is milliseconds of play, hence the
    // division by 1000.
    return {status.length, std::max<std::int64_t>(0, Now() - status.oldestQueued),
            static_cast<double>(status.frames * kFrameMs) / 1000,
            std::max(0.0, static_cast<double>(nowMs - status.earliestDue) / 1000)};
}

// With 2 runs, the oldest waiting 90 s, 5400 s of play and nothing late, the first line reads
// "queued runs: 2, the oldest waiting 90 s, 1.5 hours of play, none late". An empty queue leaves
// out the part about play and lateness.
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

// Seconds since 1970, from the settings' clock where one is given. Times stored or compared in
// this class should come from here, so that a substituted clock governs them together.
std::int64_t ScoreService::Now() const {
    return settings_.clock ? settings_.clock() : UnixNow();
}

// Gives the reply when it can be had at once, and nullopt when the caller has to go on to Handle.
// A query with an unusable view is refused here and never reaches the page queries.
std::optional<Reply> ScoreService::Quick(const Query& query, const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program");
    // These need storage to store or look something up, so they are left to Handle before any
    // other parameter is considered.
    if (query.contains("hs") || query.contains("game") || query.contains("runstate"))
        return std::nullopt;
    if (query.contains("servicekey")) return ServiceKey();
    if (query.contains("version")) {
        // Issuing a check value counts as quick only where storage keeps the check values in
        // memory; otherwise it has to wait for the database.
        if (!storage_.ChecksInMemory()) return std::nullopt;
        return Handle(query, client);
    }
    if (IsDailyNumber(query)) return std::nullopt;
    if (!query.contains("show")) return Refuse(400, "unknown request");
    auto view = ViewOf(query, Now());
    if (!view.error.empty()) return Refuse(view.status, view.error);
    // A page that is not in the cache gives nullopt here, and Handle then builds it through Show.
    return CachedPage(PageKey(view));
}

// The order of the tests decides for a query with several of these parameters. "show" comes before
// "daily", so that asking for a day's board never issues a game number or uses up the player's
// ranked attempt.
Reply ScoreService::Handle(const Query& query, const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program");
    try {
        if (query.contains("version")) return Check(client);
        if (query.contains("game")) return Game(query, client);
        if (query.contains("servicekey")) return ServiceKey();
        if (query.contains("runstate")) return RunState(query);
        if (query.contains("hs")) {
            Reply reply = Submit(query, client);
            // Submit sets the daily outcome only for a daily game it accepted or recognised as
            // resent. A refused one takes the general outcome here, so that it is counted among
            // the daily games too.
            if (query.contains("day") && reply.daily.empty()) reply.daily = reply.outcome;
            return reply;
        }
        if (query.contains("show")) return Show(query);
        if (query.contains("daily")) return Daily(query, client);
    } catch (const std::exception& error) {
        // Only submissions and requests for a daily number carry an outcome when storage fails;
        // for other requests it stays empty.
        const bool counted = query.contains("hs") || IsDailyNumber(query);
        Reply reply = Unavailable(error, counted ? "unavailable" : "");
        if (query.contains("hs") && query.contains("day")) reply.daily = reply.outcome;
        return reply;
    }
    return Refuse(400, "unknown request");
}

// Issues the one-time value a submission has to spend. The rate limit, the network's quota and the
// storing are one call to storage, which reports which of them refused. The cut-off passed along,
// now less the lifetime, is worked out as in Submit.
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

// Hands out numbers from a block reserved in storage, so that most calls need no database. With a
// block of 100 and a reservation starting at 201, calls return 201 to 300 and the next one
// reserves again. What is left of a block is lost at a restart, so numbers can have gaps.
std::int64_t ScoreService::NextGameNumber() {
    std::lock_guard lock(gamesMutex_);
    // Equal bounds mean the block is used up. If the reservation throws, both stay as they were
    // and the next call tries again.
    if (nextGame_ == gamesEnd_) {
        nextGame_ = storage_.ReserveGameNumbers(kGameBlock);
        gamesEnd_ = nextGame_ + kGameBlock;
    }
    return nextGame_++;
}

// Shared by Game and Daily. Returns a refusal, or nullopt with `issued` filled in; `issued` is
// untouched on a refusal, so callers must look at the return value first.
std::optional<Reply> ScoreService::IssueNumber(const Query& query, const IpAddress& client,
                                               IssuedNumber& issued) {
    auto pkHex = Param(query, "pk");
    auto pk = pkHex ? FromHex(*pkHex, 32) : std::nullopt;
    if (!pk) return Refuse(400, "pk must be 64 lower-case hexadecimal digits", "malformed");
    std::int64_t now = Now();
    // Two limits apply, one by the client's address and one by the player's key, so that neither
    // many keys from one place nor one key from many places gets past both.
    if (!storage_.Allow("game", ClientKey(client), now, settings_.games))
        return Refuse(429, "too many games", "rate_limited");
    if (!storage_.Allow("game_key", *pkHex, now, settings_.keyGames))
        return Refuse(429, "too many games for this player", "rate_limited");
    for (const auto& ban : storage_.Bans())
        if (ban.kind == "key" && ban.value == *pkHex)
            return Refuse(403, "refused by the operator", "banned");
    // The number is drawn last, after every reason to refuse, so a refused request uses up none.
    issued = {*pkHex, *pk, now, NextGameNumber()};
    return std::nullopt;
}

// The signature covers the key, the number and the time of issue. The game sends all of these back
// with its result, and ProvePlayer rebuilds the same message to verify it, so no record of an
// issued number is needed here.
Reply ScoreService::Game(const Query& query, const IpAddress& client) {
    IssuedNumber issued;
    if (auto refused = IssueNumber(query, client, issued)) return *refused;
    std::string signature = settings_.signingKey->Sign(
        GameNumberMessage(issued.pk, static_cast<std::uint64_t>(issued.game),
                          static_cast<std::uint64_t>(issued.now)));
    return PlainReply(200, "OK|" + std::to_string(issued.game) + "|" + std::to_string(issued.now) +
                               "|" + Hex(signature));
}

Reply ScoreService::Daily(const Query& query, const IpAddress& client) {
    IssuedNumber issued;
    if (auto refused = IssueNumber(query, client, issued)) return *refused;
    const std::int64_t day = PeriodStart(Period::Day, issued.now);
    const std::string date = DateText(day);
    // The seed is derived from the date alone by the signing key, so each player gets the same one
    // and ProveDaily can work it out again instead of looking it up.
    const std::uint32_t seed = settings_.signingKey->DailySeed(date);
    // Spent as it is issued: a ranked attempt left unfinished is still the day's.
    const bool ranked = storage_.ClaimDailyAttempt(day, issued.pkHex, issued.game);
    // The date and the seed are signed as well, which ties the number to this day: it cannot be
    // sent in for another one.
    std::string signature = settings_.signingKey->Sign(
        DailyGameMessage(issued.pk, static_cast<std::uint64_t>(issued.game),
                         static_cast<std::uint64_t>(issued.now), date, seed));
    // The word is both the last field of the reply and the outcome it is counted under.
    const char* attempt = ranked ? "ranked" : "practice";
    return PlainReply(200,
                      "OK|" + date + "|" + std::to_string(seed) + "|" +
                          std::to_string(issued.game) + "|" + std::to_string(issued.now) + "|" +
                          Hex(signature) + "|" + attempt,
                      attempt);
}

Reply ScoreService::ServiceKey() const {
    return PlainReply(200, "OK|" + Hex(settings_.signingKey->PublicKey()));
}

// Finds a run by the digest of its recording, given as 64 hexadecimal digits, and answers with the
// name of its check state, or 404 when storage knows no such digest.
Reply ScoreService::RunState(const Query& query) {
    auto digest = Param(query, "d");
    if (!digest || !FromHex(*digest, 32))
        return Refuse(400, "d must be 64 lower-case hexadecimal digits");
    auto state = storage_.RunState(*digest);
    if (!state) return Refuse(404, "not found");
    return PlainReply(200, "OK|" + std::string(CheckStateName(*state)));
}

// Fills in who played and how far the result can be trusted to be theirs. nullopt means go on with
// storing; a reply is the refusal. The player's own signature is verified first, then the
// service's on the game number. Without a pk the result passes with no player fields set.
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
    // Tested together before any is used, so the dereferences below are covered. A missing
    // parameter was read as empty text and fails here like a malformed one.
    if (!pk || !game || !issued || !gs || !FromHex(digest, 32) || !signature)
        return Refuse(400, "malformed player fields", "malformed");
    // A daily game's day and seed (docs/daily.md), which its player signs too.
    auto day = Param(query, "day"), dailySeed = Param(query, "ds");
    // Either field alone makes the submission a daily one, and the next test then requires both.
    // One sent with a half missing is refused rather than treated as an ordinary game.
    const bool daily = day || dailySeed;
    auto seed = DecimalValue(dailySeed.value_or(""));
    // The seed is narrowed to 32 bits below. Without the upper bound 4294967296 would turn into 0
    // and be taken for another seed.
    if (daily && (!day || !ParseDate(*day) || !seed || *seed > 0xffffffff))
        return Refuse(400, "malformed daily fields", "malformed");
    // Built from the fields as they were sent, since the player signed those. An empty name has to
    // stay empty here, although Submit stores the result under the anonymous name.
    SubmissionProof proof{fields.name,
                          fields.score,
                          fields.country,
                          fields.p,
                          digest,
                          static_cast<std::uint64_t>(*game),
                          static_cast<std::uint64_t>(*issued)};
    if (!SignatureHolds(*signature,
                        daily
                            ? DailySubmissionMessage(proof, *day, static_cast<std::uint32_t>(*seed))
                            : SubmissionMessage(proof),
                        *pk))
        return Refuse(403, "the submission's signature does not hold", "bad_signature");
    // Set only once the player's signature holds, so these fields never carry another player's
    // key.
    result.pk = *pkHex;
    result.game = *game;
    result.issued = *issued;
    result.gameSignature = gsHex;
    result.digest = digest;
    if (daily) {
        // A daily game has no offline form: its signature has to be the service's, and an all-zero
        // one gets no exception here.
        if (!SignatureHolds(*gs,
                            DailyGameMessage(*pk, static_cast<std::uint64_t>(*game),
                                             static_cast<std::uint64_t>(*issued), *day,
                                             static_cast<std::uint32_t>(*seed)),
                            settings_.signingKey->PublicKey()))
            return Refuse(403, "the daily game was not issued by this service to this player",
                          "bad_game");
        return ProveDaily(*day, static_cast<std::uint32_t>(*seed), result);
    }
    // Zeros in place of the service's signature say that the game drew its number offline. Such a
    // result is accepted but marked Offline, while one with a genuine signature starts as NoRun.
    const bool offline = AllZero(*gs);
    if (!offline && !SignatureHolds(*gs,
                                    GameNumberMessage(*pk, static_cast<std::uint64_t>(*game),
                                                      static_cast<std::uint64_t>(*issued)),
                                    settings_.signingKey->PublicKey()))
        return Refuse(403, "the game number was not issued by this service to this player",
                      "bad_game");
    result.origin = offline ? Origin::Offline : Origin::Issued;
    result.check = offline ? CheckState::Offline : CheckState::NoRun;
    return std::nullopt;
}

// Called from ProvePlayer once both signatures hold and the day has parsed; the unchecked
// dereference of ParseDate below relies on that.
std::optional<Reply> ScoreService::ProveDaily(std::string_view day, std::uint32_t seed,
                                              StoredResult& result) const {
    if (seed != settings_.signingKey->DailySeed(day))
        return Refuse(403, "that is not the day's seed", "bad_seed");
    const std::int64_t start = *ParseDate(day);
    // Once the day is over its runs may be watched, and so copied.
    if (result.at >= PeriodEnd(Period::Day, start))
        return Refuse(403, "the day is over: a daily game is sent on its day", "day_over");
    result.origin = Origin::Daily;
    result.check = CheckState::NoRun;
    result.day = start;
    result.dailySeed = seed;
    // Ranked or practice by the service's own record of the numbers it issued.
    result.ranked = storage_.RankedDailyGame(start, result.pk) == result.game;
    return std::nullopt;
}

// A practice game has no place. Submit sets the result's id before asking, so that storage is
// handed the result as stored.
std::optional<std::int64_t> ScoreService::DailyRank(const StoredResult& result) {
    if (!result.ranked) return std::nullopt;
    return storage_.DailyRank(result, settings_.rankWithin);
}

// Takes a game's result. The checks run from cheap to costly: the rate limit, the shape of the
// text, its fields, the signatures and the bans. Only then does one storage call spend the check
// value and store the result, so a submission refused earlier leaves its check value unspent.
Reply ScoreService::Submit(const Query& query, const IpAddress& client) {
    std::int64_t now = Now();
    // Counted before anything else, so guessing check values costs the same as submitting;
    // the bans come with the count.
    SubmissionGate gate = storage_.AllowSubmission(ClientKey(client), now, settings_.submissions);
    if (!gate.allowed) return Refuse(429, "too many submissions", "rate_limited");
    auto encoded = Param(query, "inf");
    if (!encoded) return Refuse(400, "missing submission", "malformed");
    // Tested before decoding, so that the work spent on an oversized text stays small.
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
    std::string name = fields->name.empty() ? std::string(kAnonymousName) : fields->name;
    // `at` is the server's time, which ProveDaily compares with the end of the day. The id stays 0
    // until storage gives one.
    StoredResult result{name, fields->country, *score, now, 0};
    if (auto refused = ProvePlayer(query, *fields, result)) return *refused;
    // Has to follow ProvePlayer, which fills in the key a key ban is matched against. The name is
    // the one to be stored, so an empty name is tested as the anonymous one.
    if (Banned(gate.bans, name, client, result.pk))
        return Refuse(403, "refused by the operator", "banned");
    // A daily game's place is on its day's board, asked for once it is stored.
    const bool daily = result.origin == Origin::Daily;
    const RankWanted wanted{settings_.rankWithin, settings_.requireVerified};
    // Spending and storing are one call, so that two submissions with the same check value cannot
    // both be stored. For a daily game an empty RankWanted is passed, as its place is asked for
    // separately.
    auto spent = storage_.SpendCheckAndStore(fields->p, now - settings_.checkLifetimeSeconds,
                                             result, daily ? RankWanted{} : wanted);
    const char* outcome = "accepted";
    std::optional<std::int64_t> rank;
    if (spent.stored) {
        result.id = *spent.stored;
        rank = daily ? DailyRank(result) : spent.rank;
    } else if (spent.refusal == StoreRefusal::NameTaken) {
        // A name belongs to the first key that stored a result under it.
        return Refuse(403, "the name " + result.name + " belongs to another player", "name_taken");
    } else if (spent.refusal == StoreRefusal::GameRanked) {
        // A player's game number counts once, so a second result for it is refused even with a
        // fresh check value of its own.
        return Refuse(409, "that game was ranked already", "game_ranked");
    } else if (spent.spentOn && spent.spentOn->name == result.name &&
               spent.spentOn->country == result.country && spent.spentOn->score == result.score &&
               spent.spentOn->pk == result.pk && spent.spentOn->game == result.game) {
        // The game sends a submission again when it cannot know whether the first arrived
        // (a restart while sending): the same result on the same check value is answered
        // as the first time, and stored once.
        result = *spent.spentOn;
        outcome = "resent";
        rank = daily ? DailyRank(result) : storage_.Rank(result, wanted.most, wanted.verifiedOnly);
    } else {
        return Refuse(403, "unknown, spent or expired check value", "unknown_check");
    }
    // Older games read only the leading "OK"; the rank follows it for those that want it.
    std::string body = "OK";
    // The rank is left out when there is none to tell: an accepted reply is then "OK" alone, and
    // otherwise for instance "OK|rank=12".
    if (rank) body += "|rank=" + std::to_string(*rank);
    Reply reply = PlainReply(200, body, outcome);
    // `outcome` is a C string, so it is compared through a string_view: a plain == between
    // pointers would compare addresses, not text.
    if (daily)
        reply.daily = outcome == std::string_view("resent") ? "resent"
                      : result.ranked                       ? "ranked"
                                                            : "practice";
    return reply;
}

// Takes the recording of a result stored earlier, found by the check value that result spent. The
// request is tested here; whether the recording fits the result, comes in time and finds room in
// the queue is decided by StoreRun, and the switch turns each answer into a reply.
Reply ScoreService::Upload(const Query& query, const std::string& recording,
                           const IpAddress& client) {
    if (Param(query, "prg") != kProgram) return Refuse(404, "unknown program", "malformed");
    try {
        std::int64_t now = Now();
        // Counted before the recording is looked at, so oversized and empty uploads use up the
        // client's allowance too.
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
        // A result stored before this moment is too old to take a recording. With a window of 3600
        // s and now at 10000, that means one stored before 6400.
        upload.storedSince = now - settings_.recordingWindowSeconds;
        upload.network = NetworkKey(client);
        // A header that cannot be read gives 0 frames and does not refuse the upload here.
        upload.frames = RecordingFrames(recording).value_or(0);
        upload.queue = settings_.queue;
        upload.nowMs = settings_.clock ? now * 1000 : NowMs();
        switch (storage_.StoreRun(upload)) {
        case UploadOutcome::Stored:
            // Tells whoever listens that there is a run to take. The callback is optional, and it
            // is called only for a newly stored run, not for one sent again.
            if (settings_.runQueued) settings_.runQueued();
            return PlainReply(200, "OK", "stored");
        // A game that missed the first answer may send the same recording again and is told "OK"
        // as before, so it can stop trying.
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
        // A 503 like that of a failed database, but with its own outcome, so the counts keep a
        // full queue apart from a fault.
        case UploadOutcome::Busy:
            return Refuse(503, "the verifiers are busy: send the recording again later", "busy");
        // Leaves the switch for the refusal below it, which has the same wording as the one for a
        // malformed check value.
        case UploadOutcome::Unknown:
            break;
        }
        return Refuse(403, "unknown check value", "unknown_check");
    } catch (const std::exception& error) {
        return Unavailable(error, "unavailable");
    }
}

// Serves one recording as a download. A path without an id and an id without a verified recording
// both give 404, so the answer does not tell whether an unverified result exists.
Reply ScoreService::Recording(std::string_view path) {
    auto id = RecordingId(path);
    if (!id) return Refuse(404, "not found");
    try {
        auto run = storage_.VerifiedRecording(*id);
        if (!run) return Refuse(404, "not found");
        // Until then the day's best inputs could be copied into its ranked attempts.
        if (!Watchable(run->result, Now()))
            return Refuse(403, "the day's runs can be watched when the day is over");
        Reply reply;
        reply.contentType = kRunType;
        // The bytes are moved into shared storage, not copied; `run` must not be used for its
        // recording after this line.
        reply.shared = std::make_shared<const std::string>(std::move(run->recording));
        // The file name is made of fixed text and a number, as in korvanta-42.krun, so it needs no
        // quoting of its own.
        reply.disposition = "attachment; filename=\"korvanta-" + std::to_string(*id) + ".krun\"";
        return reply;
    } catch (const std::exception& error) {
        return Unavailable(error);
    }
}

// Builds a page or takes it from the cache. The view picks one of four sources in turn: a day's
// board, an archive, one player's results, or the table of a period. The reply is then kept under
// its key for later requests.
Reply ScoreService::Show(const Query& query) {
    auto view = ViewOf(query, Now());
    if (!view.error.empty()) return Refuse(view.status, view.error);
    std::string key = PageKey(view);
    if (auto cached = CachedPage(key)) return *cached;
    // Read before the queries on purpose. If a result is stored while the page is being built, the
    // page is filed under the older generation and CachedPage will not serve it; read afterwards,
    // it could pass stale rows off as current.
    std::uint64_t generation = storage_.Generation();
    // Also taken before the queries, so that the page's age includes the time it took to build.
    auto built = std::chrono::steady_clock::now();
    view.view.verifiedOnly = settings_.requireVerified;
    Reply reply;
    reply.contentType = view.json ? "application/json" : "text/html; charset=utf-8";
    if (view.view.daily) {
        auto board = storage_.DailyBoard(*view.view.daily, 100);
        reply.shared = std::make_shared<const std::string>(view.json ? DailyJson(board, view.view)
                                                                     : DailyPage(board, view.view));
    } else if (view.view.archive) {
        const Period kind = *view.view.archive;
        auto read = ReadArchive(storage_, kind, view.view.start, settings_.requireVerified,
                                view.view.now, settings_.recordingWindowSeconds);
        // Set when this very request caused the archive to be kept, so that the event can be
        // reported with this reply.
        if (read.keptNow) reply.archived = ArchiveKindKey(kind);
        reply.shared = std::make_shared<const std::string>(
            view.json ? ArchiveJson(read.results, read.kept, view.view)
                      : ArchivePage(read.results, read.kept, view.view));
    } else if (!view.view.player.empty()) {
        // Where only verified results show, so do a player's.
        auto results = storage_.PlayerResults(view.view.player, 100, settings_.requireVerified);
        reply.shared = std::make_shared<const std::string>(
            view.json ? PlayerJson(results, view.view) : PlayerPage(results, view.view));
    } else {
        auto best = storage_.Best({view.view.period, PeriodStart(view.view.period, view.view.now),
                                   view.view.country, 100, settings_.requireVerified,
                                   view.view.eachPlayer});
        reply.shared = std::make_shared<const std::string>(view.json ? JsonTable(best, view.view)
                                                                     : HtmlPage(best, view.view));
    }
    // The lock covers the map and not the building, so a slow query holds up no other page. Two
    // requests may build the same page at once; the later one then replaces the earlier.
    std::lock_guard lock(pagesMutex_);
    // A full cache is emptied as a whole, which bounds its size without keeping track of which
    // page was used last.
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    pages_[key] = {reply, generation, built};
    pages_[key].reply.archived.clear(); // kept once, counted once
    return reply;
}

// A kept page is served only while storage's generation is unchanged and its age is below
// kPageLifetime. The reply is copied under the lock, but its body is held by a shared pointer, so
// the copy stays cheap and remains valid if the map is cleared meanwhile.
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
