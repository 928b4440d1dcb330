// Where the world table lives. One interface, two implementations (an embedded SQLite file,
// or PostgreSQL shared by several server processes); the schema, its version and its
// migrations are the same in both (schema.h), and every statement is prepared with its
// values bound as parameters.
#pragma once

#include "queue_order.h"
#include "rate_limiter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scoreserver {

// The periods of the tables, and the day of the daily run (its board, its archive); each
// one's number is the kind the database keeps its bests and archives under.
enum class Period { Week = 0, Month = 1, All = 2, Day = 3 };

// The system clock in whole seconds since the Unix epoch.
std::int64_t UnixNow();

// Monday 00:00 UTC of the week of `at`, the 1st 00:00 UTC of its month, 00:00 UTC of its
// day, or 0.
std::int64_t PeriodStart(Period period, std::int64_t at);
// The start of the period after the one that starts at `start` (all time never ends).
std::int64_t PeriodEnd(Period period, std::int64_t start);
// "YYYY-MM-DD", the UTC date of `at`; and back, the start of the day so written (nullopt
// for anything else, a date that is no day among them).
std::string DateText(std::int64_t at);
std::optional<std::int64_t> ParseDate(std::string_view text);

// What the server knows of a result's run: no recording came (games before recordings),
// one waits in the queue, or the verifier's judgement of it. "not checked" is a run of
// another game version, or a result an older game sent without a player key: kept, never
// refused, and never marked. "offline" is a game whose number the game drew itself: kept,
// never verified, never shown or ranked where only verified results are.
enum class CheckState { NoRun, Pending, Verified, Refused, NotChecked, Offline };

// The state's name as the database stores it and the JSON shows it: "no run", "pending",
// "verified", "refused", "not checked", "offline".
std::string_view CheckStateName(CheckState state);
std::optional<CheckState> ParseCheckState(std::string_view name);

// Where a result's game came from (docs/players.md): no player (an older game), a game
// number this service issued to the player's key, one the game drew itself offline, or a
// daily game (docs/daily.md), played on the day's seed.
enum class Origin { None = 0, Issued = 1, Offline = 2, Daily = 3 };

// Times are whole seconds since the Unix epoch, taken from the service's clock.
struct StoredResult {
    std::string name;
    std::string country;
    std::int64_t score = 0;
    std::int64_t at = 0;
    std::int64_t id = 0; // given by the database
    CheckState check = CheckState::NoRun;
    Origin origin = Origin::None;
    // A game of a player: the key (64 hexadecimal digits), the game number G, when it was
    // issued (T), the service's signature of it (S, hexadecimal; zeros offline) and the
    // SHA-256 of the recording the submission named. Empty or 0 for a result of no player.
    std::string pk{};
    std::int64_t game = 0;
    std::int64_t issued = 0;
    std::string gameSignature{};
    std::string digest{};
    // A daily game's: its day (the day's start), the day's seed, and whether it is the key's
    // ranked attempt of the day (else practice).
    std::int64_t day = 0;
    std::int64_t dailySeed = 0;
    bool ranked = false;
};

// Whether the result's run may be downloaded and watched at `now`: a daily game's once its
// day is over (before that, the day's best inputs could be copied), any other's at once.
bool Watchable(const StoredResult& result, std::int64_t now);

// The name a result sent with none is stored under; it belongs to no one.
inline constexpr std::string_view kAnonymousName = "Anonymous";
// A name as the database holds names for their keys (in lower case); "" for one that belongs
// to no one.
std::string NameKey(std::string_view name);

// Who a result belongs to as the database groups them: the key, or for a result sent
// without one "name:" and its name in lower case.
std::string PlayerOf(const StoredResult& result);
// The key of a player so named, "" for one of no key.
std::string KeyOfPlayer(std::string_view player);

// The hash a result keeps of the check value it spent (SHA-256, hexadecimal): the value
// itself is never stored with it.
std::string CheckHash(std::string_view p);

// The best results of one period (those stored in the week or month that starts at
// `start`; every result for All) and, unless empty, one country compared without case.
// With `eachPlayer`, only each player's best of the period (among the verified results
// when `verifiedOnly`), the country being that of the player's best.
struct TableQuery {
    Period period = Period::All;
    std::int64_t start = 0;
    std::string country;
    int limit = 100;
    bool verifiedOnly = false; // only results whose run was verified
    bool eachPlayer = false;
};

// Why a submission was not stored though its check value was good.
enum class StoreRefusal {
    None,
    NameTaken,  // the name belongs to another key (or the submission has none)
    GameRanked, // the player's game number was stored already
};

// What became of a submission's check value: a new result, or nothing stored and, when the
// value was spent before, the result it was spent on.
struct SpendOutcome {
    std::optional<std::int64_t> stored;
    std::optional<StoredResult> spentOn;
    std::optional<std::int64_t> rank; // the new result's place, when asked for and within reach
    StoreRefusal refusal = StoreRefusal::None; // the check value stays good then
};

// A stored result's place asked for with it: within the first `most` (0: not asked for),
// among each other player's best or the verified ones only.
struct RankWanted {
    int most = 0;
    bool verifiedOnly = false;
};

// What became of a check: a value issued, or refused for the client's rate or its network's
// quota of open values.
enum class CheckOutcome { Issued, RateLimited, OverQuota };

// How long after its result a recording may come in, unless the service is told otherwise.
inline constexpr std::int64_t kRecordingWindowSeconds = 86400;

// A run recording for a stored result, tied to it by the check value the result spent.
struct RunUpload {
    std::string p;
    std::string recording;
    std::int64_t now = 0;
    std::int64_t storedSince = 0; // a result stored earlier takes no recording any more
    std::string network = {};     // the sender's (address.h NetworkKey)
    std::int64_t frames = 0;      // what its header says it plays (run_header.h)
    // The queue's order and room, and the time in milliseconds: the run is due as the policy
    // says for a submitter of that network and of the result's player (queue_order.h), and
    // is refused (Busy) when the queue has no room for it. None: due at once, as a test or an
    // operator's tool queues.
    std::optional<QueuePolicy> queue = std::nullopt;
    std::int64_t nowMs = 0;
};

enum class UploadOutcome {
    Stored,        // kept and queued for the verifier
    AlreadyStored, // the same recording came before: kept once
    Different,     // another recording is kept for that result
    Unknown,       // no result spent that check value
    TooLate,       // the result is older than the time a recording may come in
    NoPlayer,      // the result was sent without a player's key: nothing to verify it by
    NotNamed,      // not the recording whose digest the submission named
    Kept,          // an offline game's: kept, not verified
    Busy,          // it would be kept, but the queue has no room for it now
};

// What an upload comes to for the result it is for, once that result is found: `kept` the
// digest of the recording kept for it already (null for none), `named` the digest its
// submission named ("" for a result of no player), `inTime` whether a recording may still
// come in for it. Stored or Kept when the recording is to be kept.
UploadOutcome RunUploadOutcome(Origin origin, const std::string* kept, const std::string& named,
                               const std::string& digest, bool inTime);

// A queued run, taken by one verifier until it gives its verdict or lets go of it.
struct RunJob {
    std::int64_t resultId = 0;
    std::int64_t score = 0; // the result's, as stored
    std::string recording;
    int tries = 0; // times the verifier could not judge it before
    // What the recording must say of its game: the result's, as stored (origin None for a
    // result of no player, stored before players).
    Origin origin = Origin::None;
    std::string pk{};
    std::int64_t game = 0;
    std::int64_t issued = 0;
    std::string gameSignature{};
    std::int64_t submitted = 0; // when the result was stored
    std::int64_t day = 0;       // a daily game's day (its start) and the day's seed
    std::int64_t dailySeed = 0;
    std::int64_t frames = -1; // what its header says it plays; -1: not known (an older run)
    std::int64_t due = 0;
};

// A run waiting in the queue that no verifier holds.
struct WaitingRun {
    std::int64_t resultId = 0;
    std::int64_t due = 0;
    std::int64_t frames = -1;
};

struct RunVerdict {
    CheckState state = CheckState::Refused;
    std::string detail; // the verifier's line, or why there is none
    std::int64_t at = 0;
};

// The runs waiting in the queue, and when the one waiting longest went in (0: none waits).
struct RunQueueStatus {
    std::int64_t length = 0;
    std::int64_t oldestQueued = 0;
    std::int64_t frames = 0;      // what their headers claim, in all
    std::int64_t earliestDue = 0; // the due of the run due first (milliseconds; 0: none)
};

// One verifier's hold on the queue. A run it took is taken by no other (on PostgreSQL, by
// no other process either) until Finish or Release; when the process dies the run goes
// back to the queue, since the hold dies with its database connection.
class RunQueue {
  public:
    virtual ~RunQueue() = default;
    // The run due first in the queue that no one holds; nullopt when there is none.
    virtual std::optional<RunJob> Take() = 0;
    // The same, only looked at: no one is kept from taking it.
    virtual std::optional<WaitingRun> Peek() = 0;
    // Stores the verdict, sets the result's state and takes the run off the queue.
    virtual void Finish(const RunJob& job, const RunVerdict& verdict) = 0;
    // Lets go of the run without a verdict: it stays in the queue.
    virtual void Release(const RunJob& job) = 0;
    // The verifier could not judge it (through no fault of the run): it goes behind every
    // run queued, with one more try counted.
    virtual void Postpone(const RunJob& job, std::int64_t now) = 0;
};

// A run as the operator lists it.
struct RunInfo {
    std::int64_t resultId = 0;
    CheckState state = CheckState::Pending;
    std::int64_t size = 0;
    std::int64_t uploaded = 0;
    std::int64_t checked = 0; // 0: not yet
    int verifications = 0;
    bool queued = false;
    std::string verdict;
};

struct CheckIssue {
    std::string p;
    std::string network; // quotas count per network (address.h NetworkKey)
    std::int64_t now = 0;
    std::int64_t forgetBefore = 0; // values issued earlier are expired
    int networkQuota = 1000;       // open values one network may hold
};

// A verified result's recording, and what decides when it may be watched.
struct VerifiedRun {
    std::string recording;
    StoredResult result; // its origin and day
};

struct Ban {
    std::string kind; // "name", "address" or "key"
    std::string value;
};

struct SubmissionGate {
    bool allowed = false;  // within the client's rate
    std::vector<Ban> bans; // when allowed
};

// A database that cannot be opened, read or written, or that did not answer in time.
struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Storage {
  public:
    virtual ~Storage() = default;
    // Remembers a freshly issued check value; false when the network holds its quota of open
    // values already. Now and then (at least every 64 calls) forgets expired values.
    virtual bool IssueCheck(const CheckIssue& issue) = 0;
    // True when checks (their limits and values) cost no wait on the database, so that the
    // event loop may answer them itself.
    virtual bool ChecksInMemory() const { return false; }
    // Spends p if it was issued at or after `issuedSince` and not spent yet, and stores the
    // result with it and the hash of p in one transaction. When p was spent already, the
    // result it was spent on; a spend of p under way elsewhere is waited for. A result of a
    // player whose game was stored already, or under a name another key holds (a result of
    // no key: under a name any key holds), is refused and p stays unspent; a result of a
    // key under a name no one holds claims the name for that key.
    // With `rank`, the new result's place comes with it (on PostgreSQL in the same statement).
    virtual SpendOutcome SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                                            const StoredResult& result,
                                            const RankWanted& rank = {}) = 0;
    // Counts a check against the client's rate (`key`, as Allow) and issues the value when
    // allowed: on PostgreSQL one statement for both.
    virtual CheckOutcome AllowAndIssueCheck(const std::string& key, const RateLimits& limits,
                                            const CheckIssue& issue) {
        if (!Allow("check", key, issue.now, limits)) return CheckOutcome::RateLimited;
        return IssueCheck(issue) ? CheckOutcome::Issued : CheckOutcome::OverQuota;
    }
    // Counts a submission against the client's rate (`key`, as Allow with kind "submit")
    // and, when allowed, reads the bans it must pass: on PostgreSQL one statement for both.
    virtual SubmissionGate AllowSubmission(const std::string& key, std::int64_t now,
                                           const RateLimits& limits) {
        SubmissionGate gate;
        gate.allowed = Allow("submit", key, now, limits);
        if (gate.allowed) gate.bans = Bans();
        return gate;
    }
    // The stored result's place in the all-time table of each player's best (the other
    // players' bests ahead of it, plus one), when it is within the first `most`; with
    // `verifiedOnly`, among the verified results (where it will stand once verified).
    virtual std::optional<std::int64_t> Rank(const StoredResult& stored, int most,
                                             bool verifiedOnly = false) = 0;
    // The best results: higher score first, the earlier of equal scores first.
    virtual std::vector<StoredResult> Best(const TableQuery& query) = 0;
    // A player's results (PlayerOf), best first; with `verifiedOnly` the verified ones.
    virtual std::vector<StoredResult> PlayerResults(const std::string& player, int limit,
                                                    bool verifiedOnly) = 0;
    // Counts one attempt of `kind` by `key` at `now`; false while the key is refused. On
    // PostgreSQL every process counts in the same table.
    virtual bool Allow(const std::string& kind, const std::string& key, std::int64_t now,
                       const RateLimits& limits) = 0;
    virtual std::vector<Ban> Bans() = 0;
    // Throws unless the database answers a read within a short time; writes nothing.
    virtual void Ping() = 0;
    // `count` game numbers no one else is given: the first of them. Every process on the
    // database takes blocks of its own.
    virtual std::int64_t ReserveGameNumbers(std::int64_t count) = 0;
    // The public key the database's game numbers are signed with: `publicKey` when it had
    // none yet (it is recorded then), else the one recorded first.
    virtual std::string RecordServiceKey(const std::string& publicKey) = 0;
    virtual std::int64_t ResultCount() = 0;
    // Grows with every result this process stores or judges, so a page built earlier can
    // tell it is old.
    virtual std::uint64_t Generation() const = 0;

    // Keeps a run's recording for the result that spent its check value, and queues it.
    virtual UploadOutcome StoreRun(const RunUpload& upload) = 0;
    // The check state of the result that keeps the recording of that digest (SHA-256,
    // hexadecimal); nullopt when none does.
    virtual std::optional<CheckState> RunState(const std::string& digest) = 0;
    // Where a new run of that submitter would stand in the queue.
    virtual QueueStanding Standing(const Submitter& submitter) = 0;
    // The recording of a verified result; nullopt for any other.
    virtual std::optional<VerifiedRun> VerifiedRecording(std::int64_t resultId) = 0;
    // A hold on the queue for one verifier (on PostgreSQL, with a connection of its own).
    virtual std::unique_ptr<RunQueue> OpenRunQueue() = 0;

    // The operator's tools (korvanta-scores admin), safe while servers run on the database.
    virtual std::vector<StoredResult> Latest(int limit) = 0;
    virtual bool Remove(std::int64_t id) = 0;
    virtual void AddBan(const Ban& ban, std::int64_t now) = 0;
    // Frees a name (any case) for the next key that stores a result under it; false when no
    // key held it.
    virtual bool ReleaseName(const std::string& name) = 0;
    // Removes results stored before `before`; how many. A result that stands in an archive
    // is kept, and so is every result of a day, week or month that has no archive kept yet
    // (KeepArchive first).
    virtual std::int64_t Prune(std::int64_t before) = 0;
    // A consistent copy of the database in a new file.
    virtual void Backup(const std::string& file) = 0;
    virtual void LogAdminAction(const std::string& action, std::int64_t now) = 0;
    // How many results are in each state, and how many runs wait in the queue.
    virtual std::vector<std::pair<CheckState, std::int64_t>> StateCounts() = 0;
    virtual RunQueueStatus QueueStatus() = 0;
    std::int64_t QueueLength() { return QueueStatus().length; }
    // The latest runs, newest first.
    virtual std::vector<RunInfo> LatestRuns(int limit) = 0;
    // Queues a result's run again behind every run queued (its state pending until judged);
    // false without one, or for an offline game's, which is never verified.
    virtual bool Requeue(std::int64_t resultId, std::int64_t now) = 0;

    // The daily run (docs/daily.md). Records daily number `game` issued to `pk` on `day` (its
    // start): true when it is the key's first of the day, its ranked attempt. Now and then
    // forgets the numbers of days before the day before.
    virtual bool ClaimDailyAttempt(std::int64_t day, const std::string& pk, std::int64_t game) = 0;
    // The number of the key's ranked attempt of the day, when it was given one.
    virtual std::optional<std::int64_t> RankedDailyGame(std::int64_t day,
                                                        const std::string& pk) = 0;
    // The day's board: its verified ranked attempts, best first.
    virtual std::vector<StoredResult> DailyBoard(std::int64_t day, int limit) = 0;
    // A daily result's place on its day's board (the verified ranked attempts ahead of it,
    // plus one), when it is within the first `most`.
    virtual std::optional<std::int64_t> DailyRank(const StoredResult& stored, int most) = 0;

    // The archives of closed periods (archive.h), by kind (Day, Week or Month) and start.
    virtual bool ArchiveKept(Period kind, std::int64_t start) = 0;
    // Keeps the period's archive as the tables stand: the first kArchivePlaces of each
    // player's best of a week or month, among all results and among the verified ones, or of
    // a day's board. False when it was kept already (by this process or another).
    virtual bool KeepArchive(Period kind, std::int64_t start, std::int64_t now) = 0;
    // A kept archive's results, best first (`verified`: the verified variant, the only one a
    // day has); a result removed since is left out.
    virtual std::vector<StoredResult> KeptArchive(Period kind, std::int64_t start,
                                                  bool verified) = 0;
    // Whether a run of a result stored at or after `from` and before `to` waits in the queue.
    virtual bool RunsQueuedBetween(std::int64_t from, std::int64_t to) = 0;
    // The days, weeks and months of results stored before `before` that have no archive.
    virtual std::vector<std::pair<Period, std::int64_t>> Unarchived(std::int64_t before) = 0;
};

// The places an archive keeps of each table: those the page shows.
inline constexpr int kArchivePlaces = 100;

struct StorageSettings {
    int connections = 8;
    // PostgreSQL: connecting, one statement (the client gives up a second later), and the
    // health probe's statement.
    int connectTimeoutSeconds = 5;
    int statementTimeoutMs = 5000;
    int pingTimeoutMs = 1000;
    // SQLite: open check values kept in memory at most, and whether this is the serving
    // process (which holds the file's server lock) or an operator's tool.
    std::size_t maxOpenChecks = 50000;
    bool server = true;
    // SQLite: every commit synced (an acknowledged result survives a power loss), or only
    // the write-ahead log's checkpoints (faster; a power loss may take the last results).
    bool fullSync = true;
    // PostgreSQL: connections of their own that commit batches of submissions, at once
    // (SQLite has one writer).
    int writers = 4;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is the path of a
// SQLite file. Creates the schema on first use and migrates an older one.
std::unique_ptr<Storage> OpenStorage(const std::string& db, const StorageSettings& settings);
// The same with `connections` connections and the default time-outs.
std::unique_ptr<Storage> OpenStorage(const std::string& db, int connections);

} // namespace scoreserver
