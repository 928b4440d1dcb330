// The limits every HTTP server of ours runs with: time-outs per connection, a bounded
// request size, and a fixed worker pool whose waiting line is bounded too (when it is
// full the accepting thread waits, and further connections wait in the kernel's backlog).
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

namespace scoreserver {

struct HttpLimits {
    int workers = 8;
    std::size_t waiting = 64;
    std::size_t maxTarget = 4096; // request target: path and query
    std::size_t maxHeaders = 64;
    int timeoutSeconds = 5;
    std::size_t keepAliveRequests = 1000;
};

// Binds to host:port (0: any free port) with a listen backlog wide enough for a crowd of
// clients connecting at once (the library's own is five); the bound port, or -1.
int BindWide(httplib::Server& server, const std::string& host, int port);

// Sets the pool, the time-outs and a pre-routing handler that calls RefuseOverLimits.
void ApplyLimits(httplib::Server& server, const HttpLimits& limits);
// Answers 414 or 431 for a request over the limits; false when the request may go on.
bool RefuseOverLimits(const HttpLimits& limits, const httplib::Request& request,
                      httplib::Response& response);

} // namespace scoreserver
