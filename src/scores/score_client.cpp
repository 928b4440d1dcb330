#include "scores/score_client.h"

#include "scores/codec.h"
#include "scores/score_request.h"

#include <iostream>
#include <utility>

namespace scores {

SendResult RunScoreSubmission(HttpFetcher& http, const ScoreClientConfig& config,
                              const ScoreSubmission& s,
                              const std::optional<EncodedSubmission>& known,
                              const std::function<void(const EncodedSubmission&)>& submitted) {
    EncodedSubmission encoded;
    if (known) {
        encoded = *known;
    } else {
        const std::string check =
            http.Get(CheckRequestUrl(config.service), config.limits).value_or("");
        if (!CheckReplyAccepted(check)) return {};
        encoded = EncodeText(SubmissionText(s.name, s.score, CheckValue(check), s.country));
    }
    if (submitted) submitted(encoded);
    const auto reply = http.Get(SubmissionRequestUrl(config.service, encoded), config.limits);
    if (!reply) return {};
    const SubmissionReply r = ReadSubmissionReply(*reply);
    if (!r.accepted) return {SendOutcome::Refused, 0, r.reason};
    return {SendOutcome::Sent, r.rank, {}};
}

bool PostRun(HttpFetcher& http, const ScoreClientConfig& config, const EncodedSubmission& encoded,
             const std::vector<uint8_t>& run) {
    const auto text = DecodeText(encoded);
    const auto fields = text ? ParseSubmissionText(*text) : std::nullopt;
    if (!fields) return false;
    FetchLimits limits = config.limits;
    // A recording takes longer to go than a line.
    limits.totalTimeout *= 3;
    const auto reply = http.Post(RunUploadUrl(config.service, fields->p), run, limits);
    if (reply && reply->starts_with("OK")) return true;
    std::cerr << "korvanta: the game's recording was not taken by the score service: "
              << (reply ? ReadSubmissionReply(*reply).reason : std::string("no answer")) << "\n";
    return false;
}

ScoreClient::ScoreClient(ScoreClientConfig c) : config(std::move(c)) {}

ScoreClient::~ScoreClient() {
    Stop();
    Join();
}

void ScoreClient::Join() {
    if (thread_.joinable()) thread_.join();
}

bool ScoreClient::Start(ScoreSubmission submission, std::optional<EncodedSubmission> known) {
    if (running_) return false;
    Join();
    std::lock_guard lock(mutex_);
    http_ = std::make_unique<HttpFetcher>();
    outcome_.reset();
    submission_ = known;
    stopped_ = false;
    running_ = true;
    thread_ = std::thread(
        [this, s = std::move(submission), k = std::move(known), c = config, http = http_.get()] {
            const SendResult result = RunScoreSubmission(*http, c, s, k, [this](const auto& e) {
                std::lock_guard lock(mutex_);
                submission_ = e;
            });
            std::optional<EncodedSubmission> sent;
            {
                std::lock_guard lock(mutex_);
                if (!stopped_) outcome_ = result;
                sent = submission_;
            }
            if (result.outcome == SendOutcome::Sent && sent && !s.run.empty())
                PostRun(*http, c, *sent, s.run);
            std::lock_guard lock(mutex_);
            running_ = false;
        });
    return true;
}

std::optional<SendResult> ScoreClient::TakeOutcome() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcome_, std::nullopt);
}

std::optional<EncodedSubmission> ScoreClient::Submission() {
    std::lock_guard lock(mutex_);
    return submission_;
}

void ScoreClient::Stop() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopped_ = true;
    if (http_) http_->Cancel();
}

} // namespace scores
