// What the score service answers on /cgi/version.pl: the check, game numbers and the
// service's key, the encoded submission (with its player's proof, docs/players.md), the
// world page and each player's page. Knows nothing of HTTP beyond the decoded query and the
// client's address.
#pragma once

#include "address.h"
#include "query.h"
#include "queue_order.h"
#include "rate_limiter.h"
#include "scores/codec.h"
#include "signing_key.h"
#include "storage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace scoreserver {

struct ServiceSettings {
    std::int64_t maxScore = 100'000'000;
    std::int64_t checkLifetimeSeconds = 600;
    RateLimits submissions;
    // Checks are cheap but each one is remembered for a while: a flood is refused too.
    RateLimits checks{60, 60, 60};
    // Open check values one network (an IPv4 /24, an IPv6 /48) may hold at once.
    int checkNetworkQuota = 1000;
    // The submission's reply names its rank while it is within this many places.
    int rankWithin = 1000;
    // Run recordings: uploads counted per address like submissions, a size cap, and how
    // long after its result a recording may come in.
    RateLimits uploads{10, 60, 300};
    std::size_t maxRecordingBytes = 256 * 1024;
    std::int64_t recordingWindowSeconds = kRecordingWindowSeconds;
    // The page, the JSON and the ranks count only verified results.
    bool requireVerified = false;
    // Game numbers: per address, and per player's key.
    RateLimits games{30, 60, 60};
    RateLimits keyGames{10, 60, 60};
    // The service's own key, which signs the game numbers it issues (required).
    std::shared_ptr<const SigningKey> signingKey;
    // Called once a recording was queued, to wake this process's verifiers.
    std::function<void()> runQueued;
    // The order runs are verified in, and how long their queue may grow.
    QueuePolicy queue;
    // What /health says of this process's verifiers: their sandbox, or that there are none.
    std::string verifiers = "none in this process";
    // Seconds since the Unix epoch; the system clock when empty.
    std::function<std::int64_t()> clock;
};

struct Reply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string logNote; // for the server's log only, never sent
    // For the metrics: a submission's or an upload's outcome ("accepted", "stored" or why
    // refused), a daily number's attempt ("ranked", "practice" or why refused).
    std::string outcome;
    std::string daily;    // a daily game's submission: "ranked", "practice" or why refused
    std::string archived; // the archive this reply kept ("day", "week" or "month")
    bool databaseError = false;
    // A page's body, shared with the page cache and sent without a copy; `body` is then empty.
    std::shared_ptr<const std::string> shared;
    std::string disposition; // Content-Disposition, for a recording

    std::string_view Body() const { return shared ? std::string_view(*shared) : body; }
};

// A reply of plain text.
inline Reply PlainReply(int status, std::string body, std::string outcome = {}) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.outcome = std::move(outcome);
    return reply;
}

inline constexpr std::string_view kProgram = "Korvanta";
inline constexpr std::size_t kMaxEncodedLength = 512;
inline constexpr std::string_view kRunType = "application/x-korvanta-run";

class ScoreService {
  public:
    ScoreService(Storage& storage, ServiceSettings settings);
    // What needs no database: refusals of malformed requests, a page built a moment ago,
    // and checks where the storage keeps them in memory. Nullopt when the request needs
    // Handle, which may wait on the database.
    std::optional<Reply> Quick(const Query& query, const IpAddress& client);
    Reply Handle(const Query& query, const IpAddress& client);
    // POST ?run&prg=Korvanta&p=P: the recording of the result that spent check value P.
    Reply Upload(const Query& query, const std::string& recording, const IpAddress& client);
    // GET /runs/ID.krun: a verified result's recording (a daily game's once its day is over).
    Reply Recording(std::string_view path);
    // Throws unless the database answers within a short time (GET /health).
    void Ping() { storage_.Ping(); }
    // The runs waiting for a verifier (of any process on the database): how many, how long
    // the one waiting longest has waited, the play they claim (seconds), and how long ago the
    // run due first was due (0: none is late).
    struct QueueWait {
        std::int64_t length = 0;
        std::int64_t oldestSeconds = 0;
        double playSeconds = 0;
        double behindSeconds = 0;
    };
    QueueWait Queue();
    // What /health says after "OK": the queue, and this process's verifiers.
    std::string HealthLines(const QueueWait& queue) const;

  private:
    Reply Check(const IpAddress& client);
    // A game number for the key of ?pk, after its limits and bans: `issued` holds it, the
    // key (hexadecimal and its bytes) and its time; a refusal when one of them fails.
    struct IssuedNumber {
        std::string pkHex, pk;
        std::int64_t now = 0, game = 0;
    };
    std::optional<Reply> IssueNumber(const Query& query, const IpAddress& client,
                                     IssuedNumber& issued);
    Reply Game(const Query& query, const IpAddress& client);
    // ?daily&prg=Korvanta&pk=PK: the day's seed and a daily game's number (docs/daily.md).
    Reply Daily(const Query& query, const IpAddress& client);
    Reply ServiceKey() const;
    // ?runstate&prg=Korvanta&d=D: what became of the run whose recording has digest D.
    Reply RunState(const Query& query);
    Reply Submit(const Query& query, const IpAddress& client);
    // The player's fields of a submission into `result`; a refusal when they do not hold.
    std::optional<Reply> ProvePlayer(const Query& query, const scores::SubmissionFields& fields,
                                     StoredResult& result) const;
    // A daily game's fields (?day, ?ds) besides, once its player's signature holds.
    std::optional<Reply> ProveDaily(std::string_view day, std::uint32_t seed,
                                    StoredResult& result) const;
    // The place a daily result's reply names: a ranked attempt's on its day's board.
    std::optional<std::int64_t> DailyRank(const StoredResult& result);
    Reply Show(const Query& query);
    std::optional<Reply> CachedPage(const std::string& key);
    std::int64_t Now() const;
    std::int64_t NextGameNumber();

    // Built pages are kept until this process stores a result, and for at most a second
    // so that results other servers store on a shared database show up soon.
    struct CachedPage {
        Reply reply;
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point built;
    };
    static constexpr std::size_t kMaxCachedPages = 64;
    static constexpr std::chrono::seconds kPageLifetime{1};

    // Game numbers are taken from the database in blocks, so that issuing one rarely writes.
    static constexpr std::int64_t kGameBlock = 1000;

    Storage& storage_;
    ServiceSettings settings_;
    std::mutex gamesMutex_;
    std::int64_t nextGame_ = 0, gamesEnd_ = 0;
    std::mutex pagesMutex_;
    std::map<std::string, struct CachedPage> pages_;
};

// 32 hexadecimal digits from the system's random source.
std::string NewCheckValue();

} // namespace scoreserver
