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
    // A request's line and headers must be in within this long of the connection's opening
    // or of the previous reply, however the client trickles them.
    int headerTimeoutSeconds = 10;
    int connectionsPerAddress = 32; // trusted proxies are not counted
    int maxConnections = 4096;
    // Kept free for new clients: above maxConnections - reserve the connections that waited
    // longest for a whole request are closed, until twice the reserve is free.
    int Reserve() const { return maxConnections / 16 > 16 ? maxConnections / 16 : 16; }
    // Run recordings: the largest body, how many may be received at once in all and from
    // one address, and the longest an upload may take.
    std::size_t maxUploadBytes = 256 * 1024;
    int uploadsAtOnce = 64;
    int uploadsPerAddress = 4;
    int uploadSeconds = 30;
    std::vector<Cidr> trustedProxies;
    bool logJson = false;
};

// Raises this process's soft limit of open descriptors to the hard one; the limit it has then.
std::size_t RaiseDescriptorLimit();
// The connections a process may hold with `descriptors` open descriptors, keeping `kept` for
// its database connections, verifiers and files; at most kMostConnections.
inline constexpr int kMostConnections = 65536;
int ConnectionsFor(std::size_t descriptors, std::size_t kept);

// The reply to a request over the limits (414, 431), or nullopt.
std::optional<Reply> RefuseOverLimits(const HttpLimits& limits, std::size_t targetSize,
                                      std::size_t headerCount);

} // namespace scoreserver
