/*
 * Keeps one counter per client in a map guarded by one mutex, and sweeps stale entries from within
 * Allow itself, so the sweeping needs no timer.
 */
#include "rate_limiter.h"

#include <iterator>

namespace scoreserver {

bool RateLimiter::Allow(const std::string& client, std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (now - forgotten_ >= limits_.windowSeconds) {
        Forget(now, false);
        forgotten_ = now;
    }
    if (clients_.size() >= limits_.maxClients && !clients_.contains(client)) {
        Forget(now, false);
        // Flooded by more addresses than we keep: start over rather than grow.
        if (clients_.size() >= limits_.maxClients) Forget(now, true);
    }
    Client& entry = clients_[client];
    // Returns before counting, so attempts made during a refusal do not prolong it.
    if (now < entry.refusedUntil) return false;
    if (now - entry.windowStart >= limits_.windowSeconds) {
        entry.windowStart = now;
        entry.count = 0;
    }
    // With the default limits, the eleventh attempt in a window, made at 1000, returns false and
    // sets refusedUntil to 1300.
    if (++entry.count > limits_.perWindow) {
        entry.refusedUntil = now + limits_.refusalSeconds;
        return false;
    }
    return true;
}

std::size_t RateLimiter::Clients() {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

// Runs with mutex_ already held by Allow, so it must not lock it again.
void RateLimiter::Forget(std::int64_t now, bool evenRefused) {
    for (auto it = clients_.begin(); it != clients_.end();) {
        bool idle =
            now - it->second.windowStart >= limits_.windowSeconds && now >= it->second.refusedUntil;
        it = idle || evenRefused ? clients_.erase(it) : std::next(it);
    }
    clients_.rehash(0); // the buckets of a flood gone by are given back too
}

} // namespace scoreserver
