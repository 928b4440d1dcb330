// The verifier workers of one korvanta-scores process: threads that take runs from the
// database's queue, replay each with korvanta-verify in a child process within limits,
// and store the verdict. A verifier that crashes, hangs or runs out of a limit refuses the
// run; the process serves on.
#pragma once

#include "child_runner.h"
#include "metrics.h"
#include "storage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scoreserver {

struct VerifierSettings {
    std::string program; // an absolute path
    ChildLimits limits;
    int workers = 2;
    NetworkIsolation isolation = NetworkIsolation::None;
    // Where each run gets a folder of its own: the recording, and the empty working folder.
    std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // How often an idle worker looks at the queue (other processes queue runs too).
    std::chrono::milliseconds poll{1000};
    // The wait after a failure that is not the run's (the database, a missing verifier).
    std::chrono::milliseconds backoff{5000};
    // Tries before a run the verifier cannot read is refused.
    int mostTries = 3;
};

// The verifier that sits beside this program ("the korvanta-verify installed beside
// korvanta-scores"), found the way the game finds its own folder; "" when unknown.
std::string VerifierBesideThisProgram();

class Verifiers {
  public:
    using LogSink = std::function<void(const std::string& line)>;
    // `log` receives one line per verdict and per problem; standard error when empty.
    Verifiers(Storage& storage, VerifierSettings settings, Metrics& metrics, LogSink log = {});
    ~Verifiers();
    Verifiers(const Verifiers&) = delete;
    Verifiers& operator=(const Verifiers&) = delete;

    // A run was queued: an idle worker looks at once.
    void Wake();
    // Kills the verifiers running, leaves their runs in the queue, and joins the workers.
    void Stop();

  private:
    void Work();
    // True when it took a run (judged or not).
    bool VerifyOne(RunQueue& queue);
    void Pause(std::chrono::milliseconds time);
    void Log(const std::string& text);

    Storage& storage_;
    VerifierSettings settings_;
    Metrics& metrics_;
    LogSink log_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t wakes_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace scoreserver
