/*
 * Keeps running totals and last-seen gauges of the service in one object and renders them as
 * Prometheus text. The recording methods and the rendering take the same mutex, so a scrape sees
 * each update entirely or not at all. Totals start at zero with the object and are added to, while
 * gauges are overwritten by the latest report. A total split by label gets a line for a value once
 * that value has been counted.
 */
#include "metrics.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace scoreserver {

namespace {

// Six significant digits, without trailing zeros: 0.0005 stays "0.0005", 1 gives "1" and 1234567
// gives "1.23457e+06", a notation the Prometheus format reads. The longest finite result, such as
// "-1.23457e+308", is 13 characters, well inside the buffer.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A counter with one label, a line for each of its values.
void AppendCounter(std::string& text, const std::string& name, const std::string& help,
                   const std::string& label, const std::map<std::string, std::uint64_t>& counts) {
    // Written even for an empty map, so a scrape learns the metric's name and type before its
    // first event.
    text += "# HELP " + name + " " + help + "\n# TYPE " + name + " counter\n";
    // Values go between the quotes as they are, so a label value must hold no quote, backslash or
    // line break.
    for (const auto& [value, count] : counts)
        text += name + "{" + label + "=\"" + value + "\"} " + std::to_string(count) + "\n";
}

} // namespace

void Metrics::Request(const std::string& route, int status, double seconds) {
    std::lock_guard lock(mutex_);
    // A pair not seen before starts at zero, so its first request makes it 1. Status 0 is a key
    // like the others and becomes "none" only in Text.
    ++requests_[{route, status}];
    // The buckets are cumulative, as the format wants: 0.003 s raises the nine from 0.005 up to 5,
    // not just the nearest. Text can therefore print them without adding them up.
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++buckets_[i];
    // Also counts requests slower than the last bound of 5 s, which raise no bucket.
    ++observed_;
    seconds_ += seconds;
}

void Metrics::Submission(const std::string& outcome) {
    std::lock_guard lock(mutex_);
    ++submissions_[outcome];
}

void Metrics::Upload(const std::string& outcome) {
    std::lock_guard lock(mutex_);
    ++uploads_[outcome];
}

void Metrics::DailyNumber(const std::string& outcome) {
    std::lock_guard lock(mutex_);
    ++dailyNumbers_[outcome];
}

void Metrics::DailySubmission(const std::string& outcome) {
    std::lock_guard lock(mutex_);
    ++dailySubmissions_[outcome];
}

void Metrics::ArchiveKept(const std::string& period) {
    std::lock_guard lock(mutex_);
    ++archivesKept_[period];
}

void Metrics::Verification(const std::string& state, double seconds) {
    std::lock_guard lock(mutex_);
    ++verifications_[state];
    // Summed over all states. The count that belongs to this sum is not stored: Text adds up
    // verifications_, so both must change under one lock.
    verifySeconds_ += seconds;
}

void Metrics::DatabaseError() {
    std::lock_guard lock(mutex_);
    ++databaseErrors_;
}

void Metrics::Connections(std::size_t open, std::size_t pastDeadline, std::size_t madeRoom) {
    std::lock_guard lock(mutex_);
    // The open connections replace the last figure, while the two numbers of closed ones are added
    // to totals. They must be those closed since the previous call, or some would count twice.
    connectionsOpen_ = open;
    // Indexing the map creates the entry, so the test for zero keeps a reason out of the output
    // until it has closed a connection.
    if (pastDeadline) connectionsClosed_["header deadline"] += pastDeadline;
    if (madeRoom) connectionsClosed_["make room"] += madeRoom;
}

void Metrics::Queue(std::int64_t length, std::int64_t oldestSeconds, double playSeconds,
                    double behindSeconds) {
    // All four are replaced under one lock, so a scrape never mixes two readings of the queue.
    std::lock_guard lock(mutex_);
    queueLength_ = length;
    queueOldestSeconds_ = oldestSeconds;
    queuePlaySeconds_ = playSeconds;
    queueBehindSeconds_ = behindSeconds;
}

void Metrics::Sandbox(const SandboxGrant& grant) {
    std::lock_guard lock(mutex_);
    // Parts not granted are stored too, as false, so they show as 0 instead of being absent. A
    // later call overwrites the same names. The loop relies on the parts being numbered from 0
    // without gaps.
    for (int i = 0; i < kSandboxParts; ++i)
        sandbox_[std::string(SandboxPartName(static_cast<SandboxPart>(i)))] =
            grant.Has(static_cast<SandboxPart>(i));
}

void Metrics::PutBack() {
    std::lock_guard lock(mutex_);
    ++putBack_;
}

std::string Metrics::Text() const {
    // Held until the whole text is built, so recording threads wait meanwhile. The maps are
    // sorted, which keeps the lines in the same order from one scrape to the next.
    std::lock_guard lock(mutex_);
    std::string text = "# HELP korvanta_requests_total Requests answered, by route and status "
                       "(status \"none\": the connection ended first).\n"
                       "# TYPE korvanta_requests_total counter\n";
    for (const auto& [key, count] : requests_)
        text += "korvanta_requests_total{route=\"" + key.first + "\",status=\"" +
                (key.second ? std::to_string(key.second) : "none") + "\"} " +
                std::to_string(count) + "\n";
    text += "# HELP korvanta_request_duration_seconds From the request's first line to its "
            "reply.\n# TYPE korvanta_request_duration_seconds histogram\n";
    for (size_t i = 0; i < kBuckets.size(); ++i)
        text += "korvanta_request_duration_seconds_bucket{le=\"" + Number(kBuckets[i]) + "\"} " +
                std::to_string(buckets_[i]) + "\n";
    // The +Inf bucket and the count must be equal in a histogram, hence observed_ for both.
    text += "korvanta_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(observed_) +
            "\nkorvanta_request_duration_seconds_sum " + Number(seconds_) +
            "\nkorvanta_request_duration_seconds_count " + std::to_string(observed_) + "\n";
    AppendCounter(text, "korvanta_submissions_total", "Submissions, accepted or refused by reason.",
                  "outcome", submissions_);
    AppendCounter(text, "korvanta_run_uploads_total",
                  "Run recordings sent, kept or refused by reason.", "outcome", uploads_);
    AppendCounter(text, "korvanta_daily_numbers_total",
                  "Daily games' numbers, by attempt (ranked, practice) or reason of refusal.",
                  "outcome", dailyNumbers_);
    AppendCounter(text, "korvanta_daily_submissions_total",
                  "Daily games' submissions, by attempt (ranked, practice, resent) or reason of "
                  "refusal.",
                  "outcome", dailySubmissions_);
    AppendCounter(text, "korvanta_archives_kept_total",
                  "Archives of closed periods this process built and kept, by period.", "period",
                  archivesKept_);
    AppendCounter(text, "korvanta_verifications_total", "Runs this process verified, by verdict.",
                  "state", verifications_);
    // With 3 runs "verified" and 1 "refused" the count is 4, so sum divided by count is the mean
    // time of a verification.
    std::uint64_t verified = 0;
    for (const auto& entry : verifications_) verified += entry.second;
    text += "# HELP korvanta_verification_seconds Time the verifier took, in all.\n"
            "# TYPE korvanta_verification_seconds summary\nkorvanta_verification_seconds_sum " +
            Number(verifySeconds_) + "\nkorvanta_verification_seconds_count " +
            std::to_string(verified) + "\n";
    text += "# HELP korvanta_database_errors_total Requests the database failed.\n"
            "# TYPE korvanta_database_errors_total counter\nkorvanta_database_errors_total " +
            std::to_string(databaseErrors_) + "\n";
    text += "# HELP korvanta_connections_open Connections open.\n"
            "# TYPE korvanta_connections_open gauge\nkorvanta_connections_open " +
            std::to_string(connectionsOpen_) + "\n";
    AppendCounter(text, "korvanta_connections_closed_total",
                  "Connections the server closed: their request's line and headers past the "
                  "deadline, or waiting longest when connections ran short.",
                  "reason", connectionsClosed_);
    // The later pieces begin with the line break that ends the sample before them; keep it when
    // moving or adding a gauge here.
    text += "# HELP korvanta_run_queue_length Runs waiting for a verifier (read every few "
            "seconds).\n# TYPE korvanta_run_queue_length gauge\nkorvanta_run_queue_length " +
            std::to_string(queueLength_) +
            "\n# HELP korvanta_run_queue_oldest_seconds How long the run waiting longest has "
            "waited.\n# TYPE korvanta_run_queue_oldest_seconds gauge\n"
            "korvanta_run_queue_oldest_seconds " +
            std::to_string(queueOldestSeconds_) +
            "\n# HELP korvanta_run_queue_play_seconds The play the runs queued claim.\n"
            "# TYPE korvanta_run_queue_play_seconds gauge\nkorvanta_run_queue_play_seconds " +
            Number(queuePlaySeconds_) +
            "\n# HELP korvanta_run_queue_behind_seconds How long ago the run due first was due "
            "(0: none is late).\n# TYPE korvanta_run_queue_behind_seconds gauge\n"
            "korvanta_run_queue_behind_seconds " +
            Number(queueBehindSeconds_) + "\n";
    // Empty until Sandbox is called, so a process that never reports a sandbox leaves out its
    // parts and the put-back counter too.
    if (!sandbox_.empty()) {
        text += "# HELP korvanta_verifier_sandbox The parts of the verifiers' sandbox, 1 where "
                "the machine granted it.\n# TYPE korvanta_verifier_sandbox gauge\n";
        for (const auto& [part, granted] : sandbox_)
            text +=
                "korvanta_verifier_sandbox{part=\"" + part + "\"} " + (granted ? "1" : "0") + "\n";
        text += "# HELP korvanta_verifier_put_back_total Runs a verifier let go of for a run due "
                "before them.\n# TYPE korvanta_verifier_put_back_total counter\n"
                "korvanta_verifier_put_back_total " +
                std::to_string(putBack_) + "\n";
    }
    return text;
}

} // namespace scoreserver
