// The online client: one run sends one result to the score service on a thread of its
// own. A run asks the check request, takes the check value from its reply, then sends
// the encoded submission. The frame thread starts a run and, at the start of a frame,
// takes the outcome of the run that ended; the run itself touches nothing of the game.
#pragma once

#include "scores/http_fetch.h"

#include <atomic>
#include <cstdint>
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

struct ScoreSubmission {
    std::string name;
    int32_t score = 0;
    std::string country;
    // The game's run recording (a .krun file), posted once the result was taken; none for
    // a game that went unrecorded.
    std::vector<uint8_t> run;
};

struct ScoreClientConfig {
    std::string service; // scheme, host and port, e.g. http://127.0.0.1:8642
    FetchLimits limits;
};

// The submission of a run, encoded as it goes in the request, once the check has given its
// value; the same submission sent again is taken by the service once.
using EncodedSubmission = std::string;

// One run, on the calling thread: the check and the submission, or, with `known`, the
// submission of an earlier run sent again without a new check. `submitted` learns the
// submission before it goes out. The recording is not posted here (see PostRun).
SendResult RunScoreSubmission(HttpFetcher& http, const ScoreClientConfig& config,
                              const ScoreSubmission& submission,
                              const std::optional<EncodedSubmission>& known = std::nullopt,
                              const std::function<void(const EncodedSubmission&)>& submitted = {});

// Posts the recording of a result the service took with `encoded`; false (with the reason
// on standard error) when it was not taken. The result stays sent either way.
bool PostRun(HttpFetcher& http, const ScoreClientConfig& config, const EncodedSubmission& encoded,
             const std::vector<uint8_t>& run);

class ScoreClient {
  public:
    explicit ScoreClient(ScoreClientConfig config);
    // Ends a run under way at once and waits for its thread.
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    // Starts one run on its own thread; false when a run is still under way. With `known`,
    // the run sends that submission again (after a restart that broke off its run). A
    // result taken has its outcome at once; its recording is posted after that, on the
    // same thread, while the game goes on.
    bool Start(ScoreSubmission submission, std::optional<EncodedSubmission> known = std::nullopt);
    bool Running() const { return running_; }
    // The outcome of the run that ended, once; nothing while a run is under way.
    std::optional<SendResult> TakeOutcome();
    // The submission of the run under way or last ended, once its check gave its value.
    std::optional<EncodedSubmission> Submission();
    // Ends a run under way at once; it leaves no outcome.
    void Stop();

    ScoreClientConfig config;

  private:
    void Join();

    std::mutex mutex_;
    std::unique_ptr<HttpFetcher> http_; // one per run, so a stopped run's cancel does not linger
    std::optional<SendResult> outcome_;
    std::optional<EncodedSubmission> submission_;
    bool stopped_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace scores
