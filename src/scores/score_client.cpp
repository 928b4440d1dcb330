/*
 * Sends one score on a worker thread and holds the outcome until it is taken. Start launches the
 * worker, which makes both requests and then records its result under the mutex.
 */
#include "scores/score_client.h"

#include "scores/codec.h"
#include "scores/score_request.h"

#include <utility>

namespace scores {

SendOutcome RunScoreSubmission(HttpFetcher& http, const ScoreClientConfig& config,
                               const ScoreSubmission& s) {
    const std::string reply = http.Get(CheckRequestUrl(config.service), config.limits).value_or("");
    if (!CheckReplyAccepted(reply)) return SendOutcome::ConnectFailed;
    const std::string text = SubmissionText(s.name, s.score, CheckValue(reply), s.country);
    // The service's answer to the submission is not looked at, nor whether it came.
    http.Get(SubmissionRequestUrl(config.service, EncodeText(text)), config.limits);
    // Sent means the check reply was accepted and the submission was tried.
    return SendOutcome::Sent;
}

ScoreClient::ScoreClient(ScoreClientConfig c) : config(std::move(c)) {}

// Stop cancels the request first, so Join does not have to sit out a time-out.
ScoreClient::~ScoreClient() {
    Stop();
    Join();
}

void ScoreClient::Join() {
    if (thread_.joinable()) thread_.join();
}

bool ScoreClient::Start(ScoreSubmission submission) {
    if (running_) return false;
    // A finished thread is still joinable, and assigning over it would end the program. The lock
    // comes afterwards because the worker needs it to finish.
    Join();
    std::lock_guard lock(mutex_);
    // A cancelled fetcher stays cancelled, so each run gets a new one.
    http_ = std::make_unique<HttpFetcher>();
    outcome_.reset();
    stopped_ = false;
    running_ = true;
    thread_ = std::thread([this, s = std::move(submission), c = config, http = http_.get()] {
        const SendOutcome outcome = RunScoreSubmission(*http, c, s);
        std::lock_guard lock(mutex_);
        // A stopped run leaves no outcome.
        if (!stopped_) outcome_ = outcome;
        running_ = false;
    });
    return true;
}

std::optional<SendOutcome> ScoreClient::TakeOutcome() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcome_, std::nullopt);
}

void ScoreClient::Stop() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopped_ = true;
    if (http_) http_->Cancel();
}

} // namespace scores
