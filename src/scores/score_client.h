// The online client: one run sends one result to the score service on a thread of its
// own. A run asks the check request, takes the check value from its reply, then sends
// the encoded submission. The frame thread starts a run and, at the start of a frame,
// takes the outcome of the run that ended; the run itself touches nothing of the game.
#pragma once

#include "scores/http_fetch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace scores {

enum class SendOutcome : uint8_t {
    ConnectFailed, // the check request failed or its reply did not begin with "OK"
    Sent,          // the submission went out; what the service answered does not matter
};

struct ScoreSubmission {
    std::string name;
    int32_t score = 0;
    std::string country;
};

struct ScoreClientConfig {
    std::string service; // scheme, host and port, e.g. http://127.0.0.1:8642
    FetchLimits limits;
};

// One run, on the calling thread.
SendOutcome RunScoreSubmission(HttpFetcher& http, const ScoreClientConfig& config,
                               const ScoreSubmission& submission);

class ScoreClient {
  public:
    explicit ScoreClient(ScoreClientConfig config);
    // Ends a run under way at once and waits for its thread.
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    // Starts one run on its own thread; false when a run is still under way.
    bool Start(ScoreSubmission submission);
    bool Running() const { return running_; }
    // The outcome of the run that ended, once; nothing while a run is under way.
    std::optional<SendOutcome> TakeOutcome();
    // Ends a run under way at once; it leaves no outcome.
    void Stop();

    ScoreClientConfig config;

  private:
    void Join();

    std::mutex mutex_;
    std::unique_ptr<HttpFetcher> http_; // one per run, so a stopped run's cancel does not linger
    std::optional<SendOutcome> outcome_;
    bool stopped_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace scores
