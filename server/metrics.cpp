#include "metrics.h"

#include "run_header.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace scoreserver {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A counter with one label, a line for each of its values.
void AppendCounter(std::string& text, const std::string& name, const std::string& help,
                   const std::string& label, const std::map<std::string, std::uint64_t>& counts) {
    text += "# HELP " + name + " " + help + "\n# TYPE " + name + " counter\n";
    for (const auto& [value, count] : counts)
        text += name + "{" + label + "=\"" + value + "\"} " + std::to_string(count) + "\n";
}

} // namespace

void Metrics::Request(const std::string& route, int status, double seconds) {
    std::lock_guard lock(mutex_);
    ++requests_[{route, status}];
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++buckets_[i];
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

void Metrics::Verification(const std::string& state, double seconds) {
    std::lock_guard lock(mutex_);
    ++verifications_[state];
    verifySeconds_ += seconds;
}

void Metrics::DatabaseError() {
    std::lock_guard lock(mutex_);
    ++databaseErrors_;
}

void Metrics::Sandbox(const SandboxGrant& grant) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kSandboxParts; ++i)
        sandbox_[std::string(SandboxPartName(static_cast<SandboxPart>(i)))] =
            grant.Has(static_cast<SandboxPart>(i));
}

void Metrics::QueueSeen(const QueueSummary& queue, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    queue_ = queue;
    queueSeenMs_ = nowMs;
}

void Metrics::PutBack() {
    std::lock_guard lock(mutex_);
    ++putBack_;
}

std::string Metrics::Text() const {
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
    text += "korvanta_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(observed_) +
            "\nkorvanta_request_duration_seconds_sum " + Number(seconds_) +
            "\nkorvanta_request_duration_seconds_count " + std::to_string(observed_) + "\n";
    AppendCounter(text, "korvanta_submissions_total", "Submissions, accepted or refused by reason.",
                  "outcome", submissions_);
    AppendCounter(text, "korvanta_run_uploads_total",
                  "Run recordings sent, kept or refused by reason.", "outcome", uploads_);
    AppendCounter(text, "korvanta_verifications_total", "Runs this process verified, by verdict.",
                  "state", verifications_);
    std::uint64_t verified = 0;
    for (const auto& entry : verifications_) verified += entry.second;
    text += "# HELP korvanta_verification_seconds Time the verifier took, in all.\n"
            "# TYPE korvanta_verification_seconds summary\nkorvanta_verification_seconds_sum " +
            Number(verifySeconds_) + "\nkorvanta_verification_seconds_count " +
            std::to_string(verified) + "\n";
    text += "# HELP korvanta_database_errors_total Requests the database failed.\n"
            "# TYPE korvanta_database_errors_total counter\nkorvanta_database_errors_total " +
            std::to_string(databaseErrors_) + "\n";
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
    if (queue_) {
        double behind = queue_->runs > 0
                            ? std::max<double>(0, double(queueSeenMs_ - queue_->earliestDue) / 1000)
                            : 0;
        text += "# HELP korvanta_queue_runs Runs waiting or being verified, as the verifiers "
                "last saw the queue.\n# TYPE korvanta_queue_runs gauge\nkorvanta_queue_runs " +
                std::to_string(queue_->runs) +
                "\n# HELP korvanta_queue_play_seconds The play those runs claim.\n"
                "# TYPE korvanta_queue_play_seconds gauge\nkorvanta_queue_play_seconds " +
                Number(double(queue_->frames * kFrameMs) / 1000) +
                "\n# HELP korvanta_queue_behind_seconds How long ago the run due first was due "
                "(0: none is late).\n# TYPE korvanta_queue_behind_seconds gauge\n"
                "korvanta_queue_behind_seconds " +
                Number(behind) + "\n";
    }
    return text;
}

} // namespace scoreserver
