// Counts submissions per client address in a fixed window; a client that goes over the
// limit is refused for a while. Memory follows the clients of the last window: once a window
// has passed, the clients idle since (and not refused) are forgotten, and when more than
// maxClients come within one, idle clients are forgotten first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scoreserver {

struct RateLimits {
    int perWindow = 10;
    std::int64_t windowSeconds = 60;
    std::int64_t refusalSeconds = 300;
    std::size_t maxClients = 100000;
};

class RateLimiter {
  public:
    explicit RateLimiter(RateLimits limits) : limits_(limits) {}
    // Counts one attempt by `client` at `now`; false while the client is refused.
    bool Allow(const std::string& client, std::int64_t now);
    // The clients remembered now.
    std::size_t Clients();

  private:
    struct Client {
        std::int64_t windowStart = 0;
        int count = 0;
        std::int64_t refusedUntil = 0;
    };
    void Forget(std::int64_t now, bool evenRefused);

    RateLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Client> clients_;
    std::int64_t forgotten_ = 0; // when idle clients were last forgotten
};

} // namespace scoreserver
