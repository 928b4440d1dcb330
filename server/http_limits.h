// The limits the HTTP layer runs with. Waiting connections cost no thread: the event loop
// (libmicrohttpd's epoll threads) holds them, reads every header within a fixed amount of
// memory, and closes connections idle for too long; the database work goes to a bounded
// pool of workers.
#pragma once

#include "address.h"
#include "service.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace scoreserver {

struct HttpLimits {
    int workers = 8;           // threads that may wait on the database
    std::size_t waiting = 256; // requests waiting for a worker before "busy"
    int eventThreads = 2;
    std::size_t maxTarget = 4096; // request target: path and query
    std::size_t maxHeaders = 64;
    std::size_t connectionMemory = 16384; // per connection: request line and headers fit in it
    int timeoutSeconds = 10;              // a connection that sends nothing for this long closes
    int connectionsPerAddress = 32;       // trusted proxies are not counted
    int maxConnections = 4096;
    // Run recordings: the largest body, how many may be received at once in all and from
    // one address, and the longest an upload may take.
    std::size_t maxUploadBytes = 256 * 1024;
    int uploadsAtOnce = 64;
    int uploadsPerAddress = 4;
    int uploadSeconds = 30;
    std::vector<Cidr> trustedProxies;
    bool logJson = false;
};

// The reply to a request over the limits (414, 431), or nullopt.
std::optional<Reply> RefuseOverLimits(const HttpLimits& limits, std::size_t targetSize,
                                      std::size_t headerCount);

} // namespace scoreserver
