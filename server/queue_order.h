// The order the verifiers take runs in, and how long the queue may grow. A run is due when
// it arrives, or when its submitter's latest run still queued is due if that is later, plus
// a share of the time it claims to play: so one submitter's runs take turns with everyone
// else's, a short run comes before long ones sent a little earlier, and no run waits for
// ever, since the verifiers take the run due first. A run that would be due further off than
// the wait allowed, or that would wait longer than that behind the runs already late at the
// verifiers' pace of the last minute, is not taken in: the game may send it again later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scoreserver {

struct QueuePolicy {
    // The played time a run is due after, divided by this: at 100 a four-hour run is due
    // 144 s after it came, a half-minute one 0.3 s.
    std::int64_t playPerDueSecond = 100;
    // The furthest a run may be due from now, and the furthest the queue's earliest due may
    // lie behind now, for a run to be taken in.
    std::int64_t mostWaitSeconds = 600;
};

// Who sent a run, as the queue's order tells submitters apart: each field is one way of
// being the same submitter, and runs that share any field take turns.
struct Submitter {
    std::string network; // the sender's network (address.h NetworkKey)
    std::string player;  // the result's player (its key); "" for none
};

// Where a new run of a submitter would stand: the latest due of the runs of that submitter
// still queued (any of its fields), and the earliest due of all (0 when there is none); the
// runs queued that are due by now (every new run comes after them), and the runs that left
// the queue with a verdict over the last kPaceSeconds (by every verifier, on any machine).
struct QueueStanding {
    std::int64_t submitterDue = 0;
    std::int64_t earliestDue = 0;
    std::int64_t lateRuns = 0;
    std::int64_t recentlyJudged = 0;
};

// The span the verifiers' pace is measured over.
inline constexpr std::int64_t kPaceSeconds = 60;

// The system clock in milliseconds since the epoch.
std::int64_t NowMs();

// When a run of `frames` frames sent now by a submitter standing so is due; nullopt when
// the queue has no room for it.
std::optional<std::int64_t> DueOf(const QueuePolicy& policy, const QueueStanding& standing,
                                  std::int64_t nowMs, std::int64_t frames);

} // namespace scoreserver
