/*
 * Judges queued runs on worker threads that loop through Work and VerifyOne: take a job, derive
 * its limits, run the verifier program in a fresh folder, then settle the outcome. A taken job
 * goes back to the queue through Finish, Release or Postpone, so that it does not stay claimed.
 * One more thread, Watch, compares the due times the workers publish and halts a child when an
 * earlier run waits. Workers and watcher talk through the atomics in Worker; the mutex guards the
 * wake counter and the waits.
 */
#include "verifiers.h"

#include "request_log.h"
#include "run_header.h"
#include "verdict.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scoreserver {

namespace {

// An empty folder of one run's own, gone with it: the root of its view.
class RunFolder {
  public:
    explicit RunFolder(const std::filesystem::path& under) {
        std::string pattern = (under / "korvanta-verify-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, and pattern holds the
        // real path only afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder in " + under.string());
        path_ = pattern;
    }
    ~RunFolder() {
        // With an error_code a failed removal cannot throw out of the destructor, which would end
        // the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace

// With the default costs, 90000 frames give 1.0 + 90000 * 0.00005 = 5.5, rounded up to 6 CPU
// seconds, and 3 * 6 + 5 = 23 wall seconds, if the settings allow that much. A negative count gets
// the settings' limits unchanged.
ChildLimits LimitsForRun(const VerifierSettings& settings, std::int64_t frames) {
    ChildLimits limits = settings.limits;
    if (frames < 0) return limits;
    double cpu = settings.cpuToStart + settings.cpuPerFrame * static_cast<double>(frames);
    // std::clamp needs an upper bound no lower than its lower one, so a configured CPU limit below
    // 1 counts as 1 here.
    limits.cpuSeconds =
        std::clamp(static_cast<int>(std::ceil(cpu)), 1, std::max(settings.limits.cpuSeconds, 1));
    limits.wallSeconds = std::clamp(3 * limits.cpuSeconds + 5, 1, settings.limits.wallSeconds);
    return limits;
}

std::optional<std::int64_t> PlayableFrames(const RunJob& job) {
    if (job.origin != Origin::Issued || job.submitted < job.issued) return std::nullopt;
    // Multiplied before dividing, so that only a last partial frame is dropped.
    return (job.submitted - job.issued + kPlayedTimeGraceSeconds) * 1000 / kFrameMs;
}

std::string VerifierBesideThisProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "";
    return (self.parent_path() / "korvanta-verify").string();
}

// A lookup that fails counts as a missing folder. The list is empty when neither layout is found,
// and a build may lack the sound folder.
std::vector<std::string> VerifierDataFolders(const std::string& program) {
    std::filesystem::path folder = std::filesystem::path(program).parent_path();
    std::error_code ec;
    std::vector<std::string> folders;
    // A build: the data beside the program. An install: share/korvanta beside bin.
    if (std::filesystem::exists(folder / "data", ec)) {
        for (const char* name : {"data", "sound"})
            if (std::filesystem::exists(folder / name, ec)) folders.push_back(folder / name);
    } else if (auto shared = folder.parent_path() / "share" / "korvanta";
               std::filesystem::exists(shared, ec)) {
        folders.push_back(shared.string());
    }
    return folders;
}

Verifiers::Verifiers(Storage& storage, VerifierSettings settings, Metrics& metrics, LogSink log)
    : storage_(storage), settings_(std::move(settings)), metrics_(metrics), log_(std::move(log)) {
    if (!log_) log_ = [](const std::string& line) { std::fputs((line + "\n").c_str(), stderr); };
    metrics_.Sandbox(settings_.sandbox.Grant());
    // Every Worker exists before the first thread starts, because the threads index and walk
    // workers_ without a lock and it must not grow under them.
    for (int i = 0; i < settings_.workers; ++i) workers_.push_back(std::make_unique<Worker>());
    for (int i = 0; i < settings_.workers; ++i)
        threads_.emplace_back([this, i] { Work(*workers_[static_cast<std::size_t>(i)], i); });
    if (settings_.workers > 0) threads_.emplace_back([this] { Watch(); });
}

Verifiers::~Verifiers() {
    Stop();
}

void Verifiers::Wake() {
    {
        // Counted under the mutex, so a waiter between its check and its sleep cannot miss the
        // change.
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_one();
    watchWake_.notify_one();
}

void Verifiers::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Halting the children keeps the joins below from waiting for long replays. A second call
        // finds no threads left, so the destructor may follow an explicit Stop.
        for (auto& worker : workers_) worker->halt = true;
    }
    wake_.notify_all();
    watchWake_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void Verifiers::Log(const std::string& text) {
    log_(UtcTime(std::chrono::system_clock::now()) +
         " korvanta-scores: " + EscapeForLog(text, true));
}

void Verifiers::Pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // Only a count that changes after this point ends the wait early; a spurious wakeup does not.
    std::uint64_t seen = wakes_;
    wake_.wait_for(lock, time, [&] { return stopping_ || wakes_ != seen; });
}

void Verifiers::Work(Worker& worker, int slot) {
    std::unique_ptr<RunQueue> queue;
    while (!stopping_) {
        try {
            if (!queue) queue = storage_.OpenRunQueue();
            if (!VerifyOne(*queue, worker, slot)) Pause(settings_.poll);
        } catch (const std::exception& error) {
            Log(std::string("verifier: ") + error.what());
            // The queue itself may be what failed, so the next round opens a new one.
            queue.reset();
            Pause(settings_.backoff);
        }
    }
}

// Every few hundred milliseconds, and at once when a run is queued here: while every worker
// is busy, whether a run waits that is due before the one due last among theirs.
void Verifiers::Watch() {
    std::unique_ptr<RunQueue> queue;
    while (!stopping_) {
        std::unique_lock lock(mutex_);
        const std::uint64_t seen = wakes_;
        watchWake_.wait_for(lock, settings_.watch, [&] { return stopping_ || wakes_ != seen; });
        lock.unlock();
        if (stopping_) break;
        try {
            Worker* latest = nullptr;
            bool allBusy = true;
            for (auto& worker : workers_) {
                std::int64_t due = worker->due;
                // An idle worker, or one already told to make way, is about to be free for the
                // waiting run, so no other is halted.
                if (due == kIdle || worker->putBack) allBusy = false;
                if (!latest || due > latest->due) latest = worker.get();
            }
            if (!allBusy || !latest) continue;
            if (!queue) queue = storage_.OpenRunQueue();
            auto waiting = queue->Peek();
            if (waiting && waiting->due < latest->due) {
                // Set before halt: once the child is stopped, VerifyOne reads putBack to tell
                // making way from shutting down.
                latest->putBack = true;
                latest->halt = true;
            }
        } catch (const std::exception& error) {
            queue.reset();
            Log(std::string("verifier watch: ") + error.what());
        }
    }
}

bool Verifiers::VerifyOne(RunQueue& queue, Worker& worker, int slot) {
    auto job = queue.Take();
    if (!job) return false;
    const std::string run = "run " + std::to_string(job->resultId);
    // Its limits follow from the play it claims, and never from more than its player had
    // time for: a run that claims more is held to that, and the verdict says why it is not
    // the submission's game.
    std::int64_t frames = job->frames;
    if (auto playable = PlayableFrames(*job); playable && (frames < 0 || frames > *playable))
        frames = *playable;
    ChildLimits limits = LimitsForRun(settings_, frames);
    ChildOutcome outcome;
    // Published before the child starts, so that Watch can weigh this run; kIdle again as soon as
    // the child is over.
    worker.due = job->due;
    try {
        RunFolder folder(settings_.temporary);
        outcome = RunLimited({settings_.program, "-"}, job->recording, folder.Path(), limits,
                             settings_.sandbox, slot, worker.halt);
    } catch (...) {
        worker.due = kIdle;
        queue.Release(*job);
        throw;
    }
    worker.due = kIdle;
    if (outcome.end == ChildOutcome::End::Stopped && !stopping_ && worker.putBack) {
        queue.Release(*job);
        worker.putBack = false;
        worker.halt = false;
        metrics_.PutBack();
        char after[32];
        std::snprintf(after, sizeof after, "%.2f s", outcome.wallSeconds);
        Log(run + " put back in the queue after " + after + ": a run due before it waits");
        return true;
    }
    Judgement judgement = Judge(outcome, *job, limits, UnixNow());
    // Only a child that exited without a verdict uses up tries. With mostTries 3, a job whose
    // tries is 0 or 1 is postponed below, and one at 2 is refused now.
    if (!judgement.verdict && outcome.end == ChildOutcome::End::Exited &&
        job->tries + 1 >= settings_.mostTries)
        judgement.verdict = RunVerdict{
            CheckState::Refused,
            judgement.problem + " (" + std::to_string(settings_.mostTries) + " tries)", UnixNow()};
    if (judgement.verdict) {
        // Stored before it is counted or logged, so a database error here reports no verdict that
        // was not kept.
        queue.Finish(*job, *judgement.verdict);
        std::string state(CheckStateName(judgement.verdict->state));
        metrics_.Verification(state, outcome.wallSeconds);
        char cost[96];
        std::snprintf(cost, sizeof cost, "%.2f s, %.2f s CPU of %d, %ld KiB", outcome.wallSeconds,
                      outcome.cpuSeconds, limits.cpuSeconds, outcome.peakKiB);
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
        // Without this wait the worker would take the released run again at once and spin on the
        // same failure.
        Pause(settings_.backoff);
        return true;
    }
    queue.Postpone(*job, UnixNow());
    Log(run + " put back in the queue: " + judgement.problem);
    return true;
}

} // namespace scoreserver
