// The order the verifiers take runs in, and how long the queue may grow. A run is due when
// it arrives, or when its submitter's latest run still queued is due if that is later, plus
// a share of the time it claims to play: so one submitter's runs take turns with everyone
// else's, a short run comes before long ones sent a little earlier, and no run waits for
// ever, since the verifiers take the run due first. A run that would be due further off than
// the wait allowed, or that comes while the verifiers are further behind than that, is not
// taken in: the game may send it again later.
#pragma once

#include "storage.h"

#include <cstdint>
#include <optional>

namespace scoreserver {

struct QueuePolicy {
    // The played time a run is due after, divided by this: at 100 a four-hour run is due
    // 144 s after it came, a half-minute one 0.3 s.
    std::int64_t playPerDueSecond = 100;
    // The furthest a run may be due from now, and the furthest the queue's earliest due may
    // lie behind now, for a run to be taken in.
    std::int64_t mostWaitSeconds = 600;
};

// The system clock in milliseconds since the epoch.
std::int64_t NowMs();

// When a run of `frames` frames sent now by a submitter standing so is due; nullopt when
// the queue has no room for it.
std::optional<std::int64_t> DueOf(const QueuePolicy& policy, const QueueStanding& standing,
                                  std::int64_t nowMs, std::int64_t frames);

} // namespace scoreserver
