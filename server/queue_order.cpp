#include "queue_order.h"

#include "run_header.h"

#include <algorithm>
#include <chrono>

namespace scoreserver {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<std::int64_t> DueOf(const QueuePolicy& policy, const QueueStanding& standing,
                                  std::int64_t nowMs, std::int64_t frames) {
    const std::int64_t wait = policy.mostWaitSeconds * 1000;
    if (standing.recentlyJudged > 0) {
        // How long the runs already late keep a new one, at the pace the verifiers kept.
        if (standing.lateRuns * kPaceSeconds * 1000 / standing.recentlyJudged > wait)
            return std::nullopt;
    } else if (standing.earliestDue > 0 && nowMs - standing.earliestDue > wait) {
        // No pace known (a fresh service, or verifiers stalled): by how late the first run is.
        return std::nullopt;
    }
    // A submitter with nothing queued always gets its run in.
    std::int64_t share = std::min(std::clamp<std::int64_t>(frames, 0, kMostFrames) * kFrameMs /
                                      std::max<std::int64_t>(policy.playPerDueSecond, 1),
                                  wait);
    std::int64_t due = std::max(nowMs, standing.submitterDue) + share;
    if (due - nowMs > wait) return std::nullopt;
    return due;
}

} // namespace scoreserver
