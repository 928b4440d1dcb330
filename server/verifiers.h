// The verifier workers of one korvanta-scores process: threads that take runs from the
// database's queue, due first, replay each with korvanta-verify in a sandboxed child process
// within limits that follow from the frames the run claims, and store the verdict. A
// verifier that crashes, hangs or runs out of a limit refuses the run; the process serves
// on. While every worker is busy, a watcher puts back the run due last when a run due before
// it waits, so that a short run never waits for long ones sent a little earlier.
#pragma once

#include "child_runner.h"
#include "metrics.h"
#include "sandbox.h"
#include "storage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace scoreserver {

struct VerifierSettings {
    std::string program; // an absolute path; run as `program -`, the recording on its input
    // The most any run may take (--verify-cpu, --verify-memory, --verify-time).
    ChildLimits limits;
    // The CPU time a run may take: this much to start, and this much for each frame it
    // claims (about five times what a busy level costs here), within limits.cpuSeconds.
    double cpuToStart = 1.0;
    double cpuPerFrame = 50e-6;
    int workers = 2;
    Sandbox sandbox; // with one slot per worker
    // Where each run gets an empty folder of its own (its view's root).
    std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // How often an idle worker looks at the queue (other processes queue runs too).
    std::chrono::milliseconds poll{1000};
    // The wait after a failure that is not the run's (the database, a missing verifier).
    std::chrono::milliseconds backoff{5000};
    // How often the watcher looks at the queue while every worker is busy.
    std::chrono::milliseconds watch{250};
    // Tries before a run the verifier cannot read is refused.
    int mostTries = 3;
};

// What one run may take: its CPU time from the frames it claims (-1: not known, the most),
// its wall time three times that and a few seconds, within the settings' limits.
ChildLimits LimitsForRun(const VerifierSettings& settings, std::int64_t frames);

// The frames a player's run can hold: those of the time from its game number's issue to its
// submission (and the grace the verdict gives); none for a run of no issued game.
std::optional<std::int64_t> PlayableFrames(const RunJob& job);

// The verifier that sits beside this program ("the korvanta-verify installed beside
// korvanta-scores"), found the way the game finds its own folder; "" when unknown.
std::string VerifierBesideThisProgram();

// What the verifier beside its program reads besides its recording, until the rules run
// without pictures: the game's data folders, to be bound read-only in its view.
std::vector<std::string> VerifierDataFolders(const std::string& program);

class Verifiers {
  public:
    using LogSink = std::function<void(const std::string& line)>;
    // `log` receives one line per verdict and per problem; standard error when empty.
    Verifiers(Storage& storage, VerifierSettings settings, Metrics& metrics, LogSink log = {});
    ~Verifiers();
    Verifiers(const Verifiers&) = delete;
    Verifiers& operator=(const Verifiers&) = delete;

    // A run was queued: an idle worker looks at once, and while none is idle the watcher
    // looks whether one should make way for it.
    void Wake();
    // Kills the verifiers running, leaves their runs in the queue, and joins the workers.
    void Stop();

  private:
    static constexpr std::int64_t kIdle = INT64_MIN;
    struct Worker {
        std::atomic<bool> halt{false};        // its child is killed
        std::atomic<bool> putBack{false};     // ...to make way for a run due before it
        std::atomic<std::int64_t> due{kIdle}; // of the run it verifies
    };

    void Work(Worker& worker, int slot);
    void Watch();
    // True when it took a run (judged or not).
    bool VerifyOne(RunQueue& queue, Worker& worker, int slot);
    void Pause(std::chrono::milliseconds time);
    void Log(const std::string& text);

    Storage& storage_;
    VerifierSettings settings_;
    Metrics& metrics_;
    LogSink log_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_, watchWake_;
    std::uint64_t wakes_ = 0;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;
};

} // namespace scoreserver
