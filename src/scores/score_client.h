// The online client: a thread of its own that does what the game asks of the score service,
// one request after another, and touches nothing of the game. A send asks the check request,
// takes the check value from its reply, sends the submission (signed, for a game of a
// player) and then the game's recording. Between sends it asks for a daily game, the world
// view's boards and the recordings of their runs, for the player's next game number, sends
// recordings that an earlier run could not, and asks whether a recording it sent was
// verified. What the player waits for goes first (a send, then a daily game, a recording to
// watch, the boards): a game number or a question under way gives way to it. The frame
// thread starts the work and, at the start of a frame, takes what came of it.
#pragma once

#include "core/game_number.h"
#include "scores/game_numbers.h"
#include "scores/http_fetch.h"
#include "scores/player_key.h"
#include "scores/score_request.h"
#include "scores/world_board.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace scores {

enum class SendOutcome : uint8_t {
    ConnectFailed, // no answer to the check or to the submission, or the check was refused
    Refused,       // the service answered the submission with a refusal
    Sent,          // the service took the result
};

// How a run ended: the service's rank for a sent result (0 when it did not say) and its
// reason for a refused one.
struct SendResult {
    SendOutcome outcome = SendOutcome::ConnectFailed;
    int rank = 0;
    std::string reason;
    bool operator==(const SendResult&) const = default;
};

// The key that signs a player's submission, and the number of the game it is for.
struct SubmissionSigner {
    PlayerKey key;
    GameNumber number;
    // A daily game's day and seed, signed and sent with it.
    std::optional<DailySeal> daily;
};

struct ScoreSubmission {
    std::string name;
    int32_t score = 0;
    std::string country;
    // The game's run recording (a .krun file), posted once the result was taken; none for
    // a game that went unrecorded.
    std::vector<uint8_t> run;
    // A game of a player: its submission is signed (docs/players.md); none for a game of
    // no player, whose submission goes as older games sent theirs.
    std::optional<SubmissionSigner> signer;
};

struct ScoreClientConfig {
    std::string service; // scheme, host and port, e.g. http://127.0.0.1:8642
    FetchLimits limits;
};

// A recording to post for a result the service took with check value `p`.
struct RunUpload {
    std::string p;
    std::vector<uint8_t> run;
    std::string digest; // RunDigest(run)
};

// What became of a recording posted: taken (the service keeps it and verifies it), refused
// for good (with the service's reason), or not sent (no answer, or the service was busy:
// it may be tried again).
struct UploadResult {
    enum Kind : uint8_t { Taken, Refused, NotSent };
    std::string digest;
    Kind kind = NotSent;
    std::string reason;
    bool operator==(const UploadResult&) const = default;
};

// The check state the service gave the result of a recording taken.
struct RunState {
    std::string digest;
    std::string state; // "verified", "refused", "not checked", ...
    bool operator==(const RunState&) const = default;
};

// What came of asking for a daily game: the game, or why there is none.
struct DailyAnswer {
    PlayerPublicKey player{};
    std::optional<DailyGame> game;
    std::string reason; // the service's refusal, or that it did not answer
};

// The world view's two boards; nothing for one that could not be had.
struct BoardsAnswer {
    std::optional<std::vector<BoardRow>> week, yesterday;
    // Whether the service answered at all (a board it refused still shows it is there).
    bool answered = false;
};

// A board row's recording as it came, or why it did not.
struct FetchedRun {
    std::string path;
    std::optional<std::vector<uint8_t>> bytes;
    std::string reason;
};

// What the service said to a request: its "ERR|" reason, or that it did not answer.
std::string NoAnswerReason(const std::optional<HttpReply>& reply);

// One run, on the calling thread: the check and the submission, or, with `known`, the
// submission of an earlier run sent again without a new check. `submitted` learns the
// submission before it goes out. The recording is not posted here (see PostRun).
SendResult RunScoreSubmission(HttpFetcher& http, const ScoreClientConfig& config,
                              const ScoreSubmission& submission,
                              const std::optional<EncodedSubmission>& known = std::nullopt,
                              const std::function<void(const EncodedSubmission&)>& submitted = {});

// Posts a recording; what became of it (the reason of a refusal also on standard error).
UploadResult PostRun(HttpFetcher& http, const ScoreClientConfig& config, const RunUpload& upload);

class ScoreClient {
  public:
    explicit ScoreClient(ScoreClientConfig config);
    // Ends the work under way at once and waits for its thread.
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    // Starts one run; false when a run is still under way. With `known`, the run sends that
    // submission again (after a restart that broke off its run). A result taken has its
    // outcome at once; its recording is posted after that, in the same run, while the game
    // goes on.
    bool Start(ScoreSubmission submission, std::optional<EncodedSubmission> known = std::nullopt);
    bool Running() const;
    // The outcome of the run that ended, once; nothing while a run is under way.
    std::optional<SendResult> TakeOutcome();
    // The submission of the run under way or last ended, once its check gave its value.
    std::optional<EncodedSubmission> Submission();
    // Ends a run under way at once; it leaves no outcome.
    void Stop();

    // Asks for a game number for the key (the last asked for counts); once one came, taken
    // once.
    void AskGameNumber(const PlayerPublicKey& player);
    std::optional<KeptNumber> TakeGameNumber();
    // Posts a recording an earlier run could not; one of the same digest asked for already
    // goes once.
    void Upload(RunUpload upload);
    // What became of the recordings posted since the last call (a run's own included), and
    // the check states the service gave the ones it took, which are asked for a while after.
    std::vector<UploadResult> TakeUploads();
    std::vector<RunState> TakeRunStates();

    // Asks for a daily game for the key, unless one is asked for or its answer not yet
    // taken (each answer is a number spent); once it came (or did not), taken once.
    void AskDailyGame(const PlayerPublicKey& player);
    bool AskingDailyGame() const;
    std::optional<DailyAnswer> TakeDailyGame();
    // Asks for the world view's boards; taken once.
    void AskBoards();
    std::optional<BoardsAnswer> TakeBoards();
    // Fetches a recording of the service's (a board row's "run"), of at most `most` bytes;
    // a later fetch replaces one not yet under way. Cancelled, it leaves nothing to take.
    void FetchRun(std::string path, size_t most);
    void CancelRunFetch();
    std::optional<FetchedRun> TakeFetchedRun();

    ScoreClientConfig config;
    // Called on the client's thread with a run's recording just before its submission goes
    // out: what keeps the recording until the service has taken it, so that a crash while
    // the two are on their way loses nothing. Set before the first run.
    std::function<void(const RunUpload&)> keepRun;
    // How often, and how many times, the check state of a recording taken is asked.
    std::chrono::milliseconds statePause{2000};
    int stateQuestions = 30;

  private:
    enum class Work : uint8_t { Send, Daily, RunFetch, Boards, Upload, Number, State };
    struct StateQuestion {
        std::string digest;
        std::chrono::steady_clock::time_point due;
        int left = 0;
    };
    void Loop();
    // Under the lock: wakes the thread, starting it the first time.
    void Wake();
    // Under the lock: a game number or a question under way gives way to what the player
    // waits for; it is asked again after.
    void Preempt();
    std::optional<Work> NextWork(std::chrono::steady_clock::time_point now,
                                 std::vector<StateQuestion>::iterator question) const;
    void DoDaily(HttpFetcher& http, const ScoreClientConfig& c);
    void DoBoards(HttpFetcher& http, const ScoreClientConfig& c);
    void DoRunFetch(HttpFetcher& http, const ScoreClientConfig& c);
    void DoSend(HttpFetcher& http, const ScoreClientConfig& c);
    void DoUpload(HttpFetcher& http, const ScoreClientConfig& c, const RunUpload& upload);
    void AskState(const std::string& digest);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quitting_ = false;
    // The work under way, and its fetcher (one per request, so a cancel does not linger).
    std::optional<Work> current_;
    std::unique_ptr<HttpFetcher> http_;
    bool preempted_ = false; // the work under way gave way to a send

    std::optional<ScoreSubmission> send_;
    std::optional<EncodedSubmission> known_;
    bool running_ = false, stopped_ = false;
    std::optional<SendResult> outcome_;
    std::optional<EncodedSubmission> submission_;

    std::optional<PlayerPublicKey> numberFor_;
    std::optional<KeptNumber> number_;
    std::deque<RunUpload> uploads_;
    std::vector<UploadResult> uploaded_;
    std::vector<StateQuestion> questions_;
    std::vector<RunState> states_;

    std::optional<PlayerPublicKey> dailyFor_;
    bool dailyUnderWay_ = false;
    std::optional<DailyAnswer> daily_;
    bool boardsAsked_ = false;
    std::optional<BoardsAnswer> boards_;
    std::optional<std::pair<std::string, size_t>> runToFetch_;
    uint64_t runFetches_ = 0; // each fetch asked for, so that a cancel leaves nothing behind
    std::optional<FetchedRun> fetched_;
};

} // namespace scores
