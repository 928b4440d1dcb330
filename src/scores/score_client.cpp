#include "scores/score_client.h"

#include "scores/codec.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace scores {

namespace {

// The upload of a submission's recording: none for a game that went unrecorded.
std::optional<RunUpload> UploadOf(const EncodedSubmission& sent, const std::vector<uint8_t>& run) {
    if (run.empty()) return std::nullopt;
    const auto text = DecodeText(sent.inf);
    const auto fields = text ? ParseSubmissionText(*text) : std::nullopt;
    if (!fields) return std::nullopt;
    return RunUpload{fields->p, run, RunDigest(run)};
}

} // namespace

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
        const std::string p = CheckValue(check);
        encoded.inf = EncodeText(SubmissionText(s.name, s.score, p, s.country));
        if (s.signer) {
            const std::string digest = RunDigest(s.run);
            encoded.signature = SignedFields(
                s.signer->key, s.signer->number, digest,
                SubmissionSigningText(s.name, s.score, s.country, p, digest, s.signer->number));
        }
    }
    if (submitted) submitted(encoded);
    const auto reply = http.GetReply(SubmissionRequestUrl(config.service, encoded), config.limits);
    // A busy service or a page of another server is no answer; a refusal is one.
    if (!reply || reply->status >= 500 ||
        (reply->status >= 300 && !reply->body.starts_with("ERR|")))
        return {};
    const SubmissionReply r = ReadSubmissionReply(reply->body);
    if (!r.accepted || reply->status != 200) return {SendOutcome::Refused, 0, r.reason};
    return {SendOutcome::Sent, r.rank, {}};
}

UploadResult PostRun(HttpFetcher& http, const ScoreClientConfig& config, const RunUpload& upload) {
    FetchLimits limits = config.limits;
    // A recording takes longer to go than a line.
    limits.totalTimeout *= 3;
    const auto reply = http.PostReply(RunUploadUrl(config.service, upload.p), upload.run, limits);
    if (reply && reply->status == 200 && reply->body.starts_with("OK"))
        return {upload.digest, UploadResult::Taken, {}};
    const std::string reason = reply ? ReadSubmissionReply(reply->body).reason : "no answer";
    std::cerr << "korvanta: the game's recording was not taken by the score service: " << reason
              << "\n";
    // Too many at once, or busy: later. Any other refusal stands.
    const bool later =
        !reply || reply->status == 429 || reply->status >= 500 || !reply->body.starts_with("ERR|");
    return {upload.digest, later ? UploadResult::NotSent : UploadResult::Refused, reason};
}

ScoreClient::ScoreClient(ScoreClientConfig c) : config(std::move(c)) {}

ScoreClient::~ScoreClient() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        if (http_) http_->Cancel();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ScoreClient::Wake() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.notify_all();
}

bool ScoreClient::Start(ScoreSubmission submission, std::optional<EncodedSubmission> known) {
    std::lock_guard lock(mutex_);
    if (running_) return false;
    send_ = std::move(submission);
    known_ = known;
    submission_ = std::move(known);
    outcome_.reset();
    stopped_ = false;
    running_ = true;
    // A game number or a question under way gives way; it is asked again after.
    if (current_ && (*current_ == Work::Number || *current_ == Work::State) && http_) {
        preempted_ = true;
        http_->Cancel();
    }
    Wake();
    return true;
}

bool ScoreClient::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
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
    if (current_ == Work::Send && http_) {
        http_->Cancel();
    } else {
        // Not begun: it never will.
        send_.reset();
        running_ = false;
    }
}

void ScoreClient::AskGameNumber(const PlayerPublicKey& player) {
    std::lock_guard lock(mutex_);
    numberFor_ = player;
    Wake();
}

std::optional<KeptNumber> ScoreClient::TakeGameNumber() {
    std::lock_guard lock(mutex_);
    return std::exchange(number_, std::nullopt);
}

void ScoreClient::Upload(RunUpload upload) {
    std::lock_guard lock(mutex_);
    const auto same = [&](const RunUpload& u) { return u.digest == upload.digest; };
    if (std::any_of(uploads_.begin(), uploads_.end(), same)) return;
    uploads_.push_back(std::move(upload));
    Wake();
}

std::vector<UploadResult> ScoreClient::TakeUploads() {
    std::lock_guard lock(mutex_);
    return std::exchange(uploaded_, {});
}

std::vector<RunState> ScoreClient::TakeRunStates() {
    std::lock_guard lock(mutex_);
    return std::exchange(states_, {});
}

void ScoreClient::AskState(const std::string& digest) {
    std::erase_if(questions_, [&](const StateQuestion& q) { return q.digest == digest; });
    if (stateQuestions > 0)
        questions_.push_back(
            {digest, std::chrono::steady_clock::now() + statePause, stateQuestions});
}

void ScoreClient::DoSend(HttpFetcher& http, const ScoreClientConfig& c) {
    std::unique_lock lock(mutex_);
    const ScoreSubmission s = std::move(*send_);
    send_.reset();
    const auto known = std::exchange(known_, std::nullopt);
    lock.unlock();
    const SendResult result = RunScoreSubmission(http, c, s, known, [&](const auto& e) {
        {
            std::lock_guard lock(mutex_);
            submission_ = e;
        }
        if (const auto upload = UploadOf(e, s.run); upload && keepRun) keepRun(*upload);
    });
    lock.lock();
    if (!stopped_) outcome_ = result;
    const std::optional<EncodedSubmission> sent = submission_;
    const bool post = result.outcome == SendOutcome::Sent && sent && !stopped_;
    lock.unlock();
    if (post)
        if (const auto upload = UploadOf(*sent, s.run)) DoUpload(http, c, *upload);
    lock.lock();
    running_ = false;
}

void ScoreClient::DoUpload(HttpFetcher& http, const ScoreClientConfig& c, const RunUpload& upload) {
    const UploadResult result = PostRun(http, c, upload);
    std::lock_guard lock(mutex_);
    uploaded_.push_back(result);
    if (result.kind == UploadResult::Taken) AskState(upload.digest);
}

void ScoreClient::Loop() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        const auto now = std::chrono::steady_clock::now();
        auto question = std::min_element(
            questions_.begin(), questions_.end(),
            [](const StateQuestion& a, const StateQuestion& b) { return a.due < b.due; });
        std::optional<Work> work;
        if (send_)
            work = Work::Send;
        else if (!uploads_.empty())
            work = Work::Upload;
        else if (numberFor_)
            work = Work::Number;
        else if (question != questions_.end() && question->due <= now)
            work = Work::State;
        if (!work) {
            if (question != questions_.end())
                wake_.wait_until(lock, question->due);
            else
                wake_.wait(lock);
            continue;
        }
        current_ = work;
        preempted_ = false;
        http_ = std::make_unique<HttpFetcher>();
        HttpFetcher& http = *http_;
        const ScoreClientConfig c = config;
        switch (*work) {
        case Work::Send:
            lock.unlock();
            DoSend(http, c);
            lock.lock();
            break;
        case Work::Upload: {
            const RunUpload upload = std::move(uploads_.front());
            uploads_.pop_front();
            lock.unlock();
            DoUpload(http, c, upload);
            lock.lock();
            break;
        }
        case Work::Number: {
            const PlayerPublicKey player = *numberFor_;
            lock.unlock();
            const auto reply = http.Get(GameNumberRequestUrl(c.service, player), c.limits);
            const auto number = reply ? ReadGameNumberReply(*reply) : std::nullopt;
            lock.lock();
            if (number) number_ = KeptNumber{player, *number};
            // Asked again only by the game, unless a send cut it short.
            if (numberFor_ == player && !preempted_) numberFor_.reset();
            break;
        }
        case Work::State: {
            StateQuestion q = *question;
            questions_.erase(question);
            lock.unlock();
            const auto reply = http.Get(RunStateUrl(c.service, q.digest), c.limits);
            const auto state = reply ? ReadRunStateReply(*reply) : std::nullopt;
            lock.lock();
            // Asked again while the check is pending; a service that knows no such question
            // is not asked again.
            if (state && *state != "pending") {
                states_.push_back({q.digest, *state});
            } else if ((state || preempted_) && --q.left > 0) {
                q.due = std::chrono::steady_clock::now() + statePause;
                questions_.push_back(std::move(q));
            }
            break;
        }
        }
        current_.reset();
        http_.reset();
    }
}

} // namespace scores
