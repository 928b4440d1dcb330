/*
 * Sends results, recordings and questions to the score service from one worker thread, so that
 * callers do not wait for the network. A caller leaves a request in a member under `mutex_` and
 * wakes the thread; Loop picks the most pressing one, runs it with the mutex free, and puts the
 * answer in another member, which a Take method later hands over. Each piece of work has its own
 * HttpFetcher, which other threads may cancel. A send that the service accepts leads on to the
 * upload of its recording, and an upload it takes leads on to questions about that recording's
 * state.
 */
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
    // The check value is read back from the encoded text, so a known submission from an earlier
    // run gets its recording sent under the value it went with.
    const auto text = DecodeText(sent.inf);
    const auto fields = text ? ParseSubmissionText(*text) : std::nullopt;
    if (!fields) return std::nullopt;
    return RunUpload{fields->p, run, RunDigest(run)};
}

} // namespace

// A known submission goes out again exactly as it was, with no new check value and no new
// signature. A default result means that no answer was had, which differs from a refusal.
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
            // One digest goes into both the signed text and the fields sent beside it, so the two
            // name the same recording.
            const std::string digest = RunDigest(s.run);
            encoded.signature =
                SignedFields(s.signer->key, s.signer->number, digest,
                             SubmissionSigningText(s.name, s.score, s.country, p, digest,
                                                   s.signer->number, s.signer->daily),
                             s.signer->daily);
        }
    }
    // Called before the request, as the service may take the submission and the reply still be
    // lost.
    if (submitted) submitted(encoded);
    const auto reply = http.GetReply(SubmissionRequestUrl(config.service, encoded), config.limits);
    // A busy service or a page of another server is no answer; a refusal is one.
    if (!reply || reply->status >= 500 ||
        (reply->status >= 300 && !reply->body.starts_with("ERR|")))
        return {};
    const SubmissionReply r = ReadSubmissionReply(reply->body);
    // A status of 300 to 499 gets this far only with an "ERR|" text. A status such as 204 counts
    // as refused even if its text reads as accepted.
    if (!r.accepted || reply->status != 200) return {SendOutcome::Refused, 0, r.reason};
    return {SendOutcome::Sent, r.rank, {}};
}

std::string NoAnswerReason(const std::optional<HttpReply>& reply) {
    if (!reply) return "the score service did not answer";
    if (reply->body.starts_with("ERR|")) return ReadSubmissionReply(reply->body).reason;
    return "the score service gave no answer the game knows (status " +
           std::to_string(reply->status) + ")";
}

UploadResult PostRun(HttpFetcher& http, const ScoreClientConfig& config, const RunUpload& upload) {
    // A copy, so the longer time holds for this request alone.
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
    // With an "ERR|" text, status 404 is Refused but 429 is NotSent; a 404 with some other page is
    // NotSent too.
    return {upload.digest, later ? UploadResult::NotSent : UploadResult::Refused, reason};
}

ScoreClient::ScoreClient(ScoreClientConfig c) : config(std::move(c)) {}

// The flag and the cancel go under one lock, so the worker cannot begin new work between them. The
// join comes after the lock is released, since the worker needs the mutex to finish its step.
ScoreClient::~ScoreClient() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        if (http_) http_->Cancel();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// The caller holds `mutex_`, so two callers cannot both start the thread, and a new thread waits
// at the top of Loop until the caller lets go.
void ScoreClient::Wake() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.notify_all();
}

// False while an earlier send is still running, which includes the upload of its recording. A
// known submission can be had from Submission at once; a new one only when it has been encoded.
bool ScoreClient::Start(ScoreSubmission submission, std::optional<EncodedSubmission> known) {
    std::lock_guard lock(mutex_);
    if (running_) return false;
    send_ = std::move(submission);
    // Copied here because the next line moves `known` away.
    known_ = known;
    submission_ = std::move(known);
    outcome_.reset();
    stopped_ = false;
    running_ = true;
    Preempt();
    Wake();
    return true;
}

// The caller holds `mutex_`. Only these two kinds of work give way, and `preempted_` tells Loop to
// keep their question for another try.
void ScoreClient::Preempt() {
    if (current_ && (*current_ == Work::Number || *current_ == Work::State) && http_) {
        preempted_ = true;
        http_->Cancel();
    }
}

// An answer that waits to be taken also blocks a new question, until TakeDailyGame has collected
// it.
void ScoreClient::AskDailyGame(const PlayerPublicKey& player) {
    std::lock_guard lock(mutex_);
    // One at a time: each answer is a number spent.
    if (dailyFor_ || dailyUnderWay_ || daily_) return;
    dailyFor_ = player;
    Preempt();
    Wake();
}

bool ScoreClient::AskingDailyGame() const {
    std::lock_guard lock(mutex_);
    return dailyFor_ || dailyUnderWay_;
}

std::optional<DailyAnswer> ScoreClient::TakeDailyGame() {
    std::lock_guard lock(mutex_);
    return std::exchange(daily_, std::nullopt);
}

// Asking while boards are being fetched makes DoBoards drop what it has, and the worker fetches
// them anew.
void ScoreClient::AskBoards() {
    std::lock_guard lock(mutex_);
    boardsAsked_ = true;
    boards_.reset();
    Preempt();
    Wake();
}

std::optional<BoardsAnswer> ScoreClient::TakeBoards() {
    std::lock_guard lock(mutex_);
    return std::exchange(boards_, std::nullopt);
}

void ScoreClient::FetchRun(std::string path, size_t most) {
    std::lock_guard lock(mutex_);
    // A fetch under way compares this count with the one it started with, so raising it makes that
    // fetch's result void.
    ++runFetches_;
    runToFetch_.emplace(std::move(path), most);
    fetched_.reset();
    Preempt();
    Wake();
}

void ScoreClient::CancelRunFetch() {
    std::lock_guard lock(mutex_);
    // Raised even though the request is cancelled below: a reply that has already come in is then
    // dropped as well.
    ++runFetches_;
    runToFetch_.reset();
    fetched_.reset();
    if (current_ == Work::RunFetch && http_) http_->Cancel();
}

std::optional<FetchedRun> ScoreClient::TakeFetchedRun() {
    std::lock_guard lock(mutex_);
    return std::exchange(fetched_, std::nullopt);
}

bool ScoreClient::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::optional<SendResult> ScoreClient::TakeOutcome() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcome_, std::nullopt);
}

// A copy that stays here after the send, until the next Start replaces it.
std::optional<EncodedSubmission> ScoreClient::Submission() {
    std::lock_guard lock(mutex_);
    return submission_;
}

void ScoreClient::Stop() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopped_ = true;
    // A send under way is only cancelled here; DoSend clears `running_` itself when it ends, so
    // Running stays true until then.
    if (current_ == Work::Send && http_) {
        http_->Cancel();
    } else {
        // Not begun: it never will.
        send_.reset();
        running_ = false;
    }
}

// Cuts nothing short, unlike the other questions. A later player replaces one still waiting.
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
    // Of two waiting uploads with one digest the first keeps its place in the queue and the second
    // is dropped.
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

// The caller holds `mutex_`. An older question on the same digest is replaced, so its count starts
// afresh. The first question waits for `statePause`, and none is asked when `stateQuestions` is 0.
void ScoreClient::AskState(const std::string& digest) {
    std::erase_if(questions_, [&](const StateQuestion& q) { return q.digest == digest; });
    if (stateQuestions > 0)
        questions_.push_back(
            {digest, std::chrono::steady_clock::now() + statePause, stateQuestions});
}

void ScoreClient::DoSend(HttpFetcher& http, const ScoreClientConfig& c) {
    std::unique_lock lock(mutex_);
    // The submission is still here: `current_` was set to Send before Loop let go of the mutex, so
    // Stop cancels the request and leaves `send_` alone, and Start refuses while `running_` holds.
    const ScoreSubmission s = std::move(*send_);
    send_.reset();
    const auto known = std::exchange(known_, std::nullopt);
    lock.unlock();
    const SendResult result = RunScoreSubmission(http, c, s, known, [&](const auto& e) {
        {
            std::lock_guard lock(mutex_);
            submission_ = e;
        }
        // Runs on the worker thread with `mutex_` free, before the submission goes out, so the
        // recording can be kept before the service has the result.
        if (const auto upload = UploadOf(e, s.run); upload && keepRun) keepRun(*upload);
    });
    lock.lock();
    // After a Stop no outcome is given, even if the service had already answered.
    if (!stopped_) outcome_ = result;
    const std::optional<EncodedSubmission> sent = submission_;
    // Settled under the lock, as Stop may come from another thread. Only an accepted result has
    // its recording sent.
    const bool post = result.outcome == SendOutcome::Sent && sent && !stopped_;
    lock.unlock();
    if (post)
        if (const auto upload = UploadOf(*sent, s.run)) DoUpload(http, c, *upload);
    lock.lock();
    // Cleared last, so the outcome can be taken while the recording is still going, and a Stop in
    // that time cancels the upload.
    running_ = false;
}

// Called with `mutex_` free, from Loop and from DoSend, because it takes the lock itself once the
// request is over.
void ScoreClient::DoUpload(HttpFetcher& http, const ScoreClientConfig& c, const RunUpload& upload) {
    const UploadResult result = PostRun(http, c, upload);
    std::lock_guard lock(mutex_);
    uploaded_.push_back(result);
    if (result.kind == UploadResult::Taken) AskState(upload.digest);
}

void ScoreClient::DoDaily(HttpFetcher& http, const ScoreClientConfig& c) {
    std::unique_lock lock(mutex_);
    const PlayerPublicKey player = *std::exchange(dailyFor_, std::nullopt);
    // Set under the same lock that empties `dailyFor_`, so AskingDailyGame sees no gap between the
    // two.
    dailyUnderWay_ = true;
    lock.unlock();
    const auto reply = http.GetReply(DailyGameRequestUrl(c.service, player), c.limits);
    DailyAnswer answer{player, std::nullopt, {}};
    if (reply && reply->status == 200) answer.game = ReadDailyGameReply(reply->body);
    // A failure is an answer as well: it carries a reason in place of a game, so whoever asked is
    // not left waiting.
    if (!answer.game)
        answer.reason = reply && reply->status == 200
                            ? "the score service's answer was not a daily game"
                            : NoAnswerReason(reply);
    lock.lock();
    dailyUnderWay_ = false;
    daily_ = std::move(answer);
}

void ScoreClient::DoBoards(HttpFetcher& http, const ScoreClientConfig& c) {
    std::unique_lock lock(mutex_);
    // Cleared before the requests, so finding it set at the end means that the boards were asked
    // for again meanwhile.
    boardsAsked_ = false;
    lock.unlock();
    BoardsAnswer answer;
    for (const Board board : {Board::Week, Board::Yesterday}) {
        const auto reply = http.GetReply(BoardUrl(c.service, board), c.limits);
        // A service that does not answer is not asked twice.
        if (!reply) break;
        // Status 404 counts as answered though it brings no rows; 503 does not. One answered board
        // is enough.
        answer.answered = answer.answered || reply->status < 500;
        auto rows = reply->status == 200 ? ReadBoard(reply->body) : std::nullopt;
        (board == Board::Week ? answer.week : answer.yesterday) = std::move(rows);
    }
    lock.lock();
    if (!boardsAsked_) boards_ = std::move(answer);
}

void ScoreClient::DoRunFetch(HttpFetcher& http, const ScoreClientConfig& c) {
    std::unique_lock lock(mutex_);
    const auto [path, most] = *std::exchange(runToFetch_, std::nullopt);
    // Compared again at the end: a FetchRun or CancelRunFetch in between has raised the count, and
    // this result is then dropped.
    const uint64_t fetch = runFetches_;
    lock.unlock();
    FetchLimits limits = c.limits;
    limits.totalTimeout *= 3; // a recording takes longer to come than a line
    // The caller's own bound on the size takes the place of the usual one.
    limits.maxBody = most;
    FetchedRun fetched{path, std::nullopt, {}};
    // A path of the wrong form sends no request and gets a reason of its own.
    const auto reply =
        IsRunPath(path) ? http.GetReply(RunUrl(c.service, path), limits) : std::nullopt;
    if (reply && reply->status == 200)
        fetched.bytes.emplace(reply->body.begin(), reply->body.end());
    else
        fetched.reason = IsRunPath(path) ? NoAnswerReason(reply) : "not a recording's address";
    lock.lock();
    if (fetch == runFetches_) fetched_ = std::move(fetched);
}

// The caller holds `mutex_`. The order of the tests is the order of urgency: with an upload and a
// number both waiting, the upload goes first. `question` is the one due soonest or the end of the
// list, and one not yet due gives no work.
std::optional<ScoreClient::Work>
ScoreClient::NextWork(std::chrono::steady_clock::time_point now,
                      std::vector<StateQuestion>::iterator question) const {
    if (send_) return Work::Send;
    if (dailyFor_) return Work::Daily;
    if (runToFetch_) return Work::RunFetch;
    if (boardsAsked_) return Work::Boards;
    if (!uploads_.empty()) return Work::Upload;
    if (numberFor_) return Work::Number;
    if (question != questions_.end() && question->due <= now) return Work::State;
    return std::nullopt;
}

// The mutex is held throughout, except while waiting and while a request runs.
void ScoreClient::Loop() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        const auto now = std::chrono::steady_clock::now();
        auto question = std::min_element(
            questions_.begin(), questions_.end(),
            [](const StateQuestion& a, const StateQuestion& b) { return a.due < b.due; });
        const std::optional<Work> work = NextWork(now, question);
        if (!work) {
            // Sleeps no longer than until the soonest question is due. Any wake, even a chance
            // one, just goes round and looks again.
            if (question != questions_.end())
                wake_.wait_until(lock, question->due);
            else
                wake_.wait(lock);
            continue;
        }
        current_ = work;
        preempted_ = false;
        // A fresh fetcher for each piece of work keeps a cancel from reaching the next. The
        // reference stays good with the mutex free, since only this thread replaces or resets
        // `http_`.
        http_ = std::make_unique<HttpFetcher>();
        HttpFetcher& http = *http_;
        const ScoreClientConfig c = config;
        switch (*work) {
        case Work::Send:
            lock.unlock();
            DoSend(http, c);
            lock.lock();
            break;
        case Work::Daily:
        case Work::Boards:
        case Work::RunFetch: {
            lock.unlock();
            using Step = void (ScoreClient::*)(HttpFetcher&, const ScoreClientConfig&);
            const Step step = *work == Work::Daily    ? &ScoreClient::DoDaily
                              : *work == Work::Boards ? &ScoreClient::DoBoards
                                                      : &ScoreClient::DoRunFetch;
            (this->*step)(http, c);
            lock.lock();
            break;
        }
        case Work::Upload: {
            // Taken off the queue before the mutex is freed, as Upload may add to the queue during
            // the request.
            const RunUpload upload = std::move(uploads_.front());
            uploads_.pop_front();
            lock.unlock();
            DoUpload(http, c, upload);
            lock.lock();
            break;
        }
        case Work::Number: {
            // `numberFor_` stays set during the request. If another player is asked for meanwhile,
            // the comparison below fails and that question remains for the next round.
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
            // Erased while the mutex is still held, since the iterator is good only as long as the
            // list is unchanged. The copy goes back below if it is to be asked again.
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
                // With `left` at 3 and "pending" each time, the question is asked three times in
                // all. One cut short uses up a try too; one that failed otherwise is dropped.
                q.due = std::chrono::steady_clock::now() + statePause;
                questions_.push_back(std::move(q));
            }
            break;
        }
        }
        // Both are cleared under the mutex, so a cancel from another thread finds either a live
        // fetcher or none.
        current_.reset();
        http_.reset();
    }
}

} // namespace scores
