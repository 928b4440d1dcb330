#include "verifiers.h"

#include "request_log.h"
#include "verdict.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace scoreserver {

namespace {

// A folder of one run's own, gone with it: the recording beside an empty working folder.
class RunFolder {
  public:
    RunFolder(const std::filesystem::path& under, const std::string& recording) {
        std::string pattern = (under / "korvanta-verify-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder in " + under.string());
        path_ = pattern;
        std::filesystem::create_directory(path_ / "work");
        std::ofstream file(Recording(), std::ios::binary);
        file.write(recording.data(), static_cast<std::streamsize>(recording.size()));
        if (!file.flush()) throw std::runtime_error("cannot write " + Recording().string());
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    std::filesystem::path Recording() const { return path_ / "run.krun"; }
    std::filesystem::path Work() const { return path_ / "work"; }

  private:
    std::filesystem::path path_;
};

} // namespace

std::string VerifierBesideThisProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "";
    return (self.parent_path() / "korvanta-verify").string();
}

Verifiers::Verifiers(Storage& storage, VerifierSettings settings, Metrics& metrics, LogSink log)
    : storage_(storage), settings_(std::move(settings)), metrics_(metrics), log_(std::move(log)) {
    if (!log_) log_ = [](const std::string& line) { std::fputs((line + "\n").c_str(), stderr); };
    for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { Work(); });
}

Verifiers::~Verifiers() {
    Stop();
}

void Verifiers::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_one();
}

void Verifiers::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void Verifiers::Log(const std::string& text) {
    log_(UtcTime(std::chrono::system_clock::now()) +
         " korvanta-scores: " + EscapeForLog(text, true));
}

void Verifiers::Pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = wakes_;
    wake_.wait_for(lock, time, [&] { return stopping_ || wakes_ != seen; });
}

void Verifiers::Work() {
    std::unique_ptr<RunQueue> queue;
    while (!stopping_) {
        try {
            if (!queue) queue = storage_.OpenRunQueue();
            if (!VerifyOne(*queue)) Pause(settings_.poll);
        } catch (const std::exception& error) {
            Log(std::string("verifier: ") + error.what());
            queue.reset();
            Pause(settings_.backoff);
        }
    }
}

bool Verifiers::VerifyOne(RunQueue& queue) {
    auto job = queue.Take();
    if (!job) return false;
    ChildOutcome outcome;
    try {
        RunFolder folder(settings_.temporary, job->recording);
        outcome = RunLimited({settings_.program, folder.Recording().string()}, folder.Work(),
                             settings_.limits, settings_.isolation, stopping_);
    } catch (...) {
        queue.Release(*job);
        throw;
    }
    Judgement judgement = Judge(outcome, *job, settings_.limits, UnixNow());
    const std::string run = "run " + std::to_string(job->resultId);
    if (!judgement.verdict && outcome.end == ChildOutcome::End::Exited &&
        job->tries + 1 >= settings_.mostTries)
        judgement.verdict = RunVerdict{
            CheckState::Refused,
            judgement.problem + " (" + std::to_string(settings_.mostTries) + " tries)", UnixNow()};
    if (judgement.verdict) {
        queue.Finish(*job, *judgement.verdict);
        std::string state(CheckStateName(judgement.verdict->state));
        metrics_.Verification(state, outcome.wallSeconds);
        char cost[64];
        std::snprintf(cost, sizeof cost, "%.2f s, %.2f s CPU, %ld KiB", outcome.wallSeconds,
                      outcome.cpuSeconds, outcome.peakKiB);
        Log(run + " " + state + " (" + judgement.verdict->detail + "; " + cost + ")");
        return true;
    }
    if (outcome.end == ChildOutcome::End::Stopped) {
        queue.Release(*job);
        return true;
    }
    if (outcome.end == ChildOutcome::End::NotStarted) {
        // The operator's to mend: every run waits meanwhile, none is judged.
        queue.Release(*job);
        Log(run + " left in the queue: " + judgement.problem);
        Pause(settings_.backoff);
        return true;
    }
    queue.Postpone(*job, UnixNow());
    Log(run + " put back in the queue: " + judgement.problem);
    return true;
}

} // namespace scoreserver
