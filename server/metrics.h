// The service's counters in the Prometheus text format: requests by route and status, a
// latency histogram, submissions accepted and refused by reason, the daily run's numbers
// and submissions, archives kept, database errors; and, in a process that verifies, its
// verifiers' sandbox and the queue as they last saw it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "sandbox.h"

namespace scoreserver {

class Metrics {
  public:
    // `status` 0: the connection ended before a reply (time-out, client gone, over limits).
    void Request(const std::string& route, int status, double seconds);
    void Submission(const std::string& outcome);
    // Run recordings sent: kept, sent again, or refused by reason.
    void Upload(const std::string& outcome);
    // The daily run: numbers given ("ranked", "practice" or refused by reason), daily games'
    // submissions ("ranked", "practice", "resent" or refused by reason), and the archives
    // of closed periods kept ("day", "week", "month").
    void DailyNumber(const std::string& outcome);
    void DailySubmission(const std::string& outcome);
    void ArchiveKept(const std::string& period);
    // A verifier's judgement ("verified", "refused", "not checked") and what it took.
    void Verification(const std::string& state, double seconds);
    void DatabaseError();
    // The connections open after a sweep of the table, and how many it closed: past their
    // header deadline, or to make room for new clients.
    void Connections(std::size_t open, std::size_t pastDeadline, std::size_t madeRoom);
    // The verifiers' queue as last read: runs waiting, the longest wait in seconds, the play
    // they claim in seconds, and how long ago the run due first was due (0: none is late).
    void Queue(std::int64_t length, std::int64_t oldestSeconds, double playSeconds,
               double behindSeconds);
    // The parts of the verifiers' sandbox the machine granted.
    void Sandbox(const SandboxGrant& grant);
    // A run a verifier let go of for one due before it.
    void PutBack();
    std::string Text() const;

  private:
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1,    5};
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::array<std::uint64_t, kBuckets.size()> buckets_{};
    std::uint64_t observed_ = 0;
    double seconds_ = 0;
    std::map<std::string, std::uint64_t> submissions_;
    std::map<std::string, std::uint64_t> uploads_;
    std::map<std::string, std::uint64_t> dailyNumbers_, dailySubmissions_, archivesKept_;
    std::map<std::string, std::uint64_t> verifications_;
    double verifySeconds_ = 0;
    std::uint64_t databaseErrors_ = 0;
    std::size_t connectionsOpen_ = 0;
    std::int64_t queueLength_ = 0;
    std::int64_t queueOldestSeconds_ = 0;
    double queuePlaySeconds_ = 0, queueBehindSeconds_ = 0;
    std::map<std::string, std::uint64_t> connectionsClosed_;
    std::map<std::string, bool> sandbox_;
    std::uint64_t putBack_ = 0;
};

} // namespace scoreserver
