// The score service on HTTP (libmicrohttpd): /cgi/version.pl, /health and /metrics, one log
// line per request. The event loop answers at once what needs no database (refusals, pages
// built a moment ago, /metrics, 404s); a request that needs the database is suspended and
// handed to a worker, and so is /health to a probe of its own with a short time-out, so a
// stalled database never stalls the loop.
#pragma once

#include "http_limits.h"
#include "metrics.h"
#include "service.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct MHD_Daemon;

namespace scoreserver {

using LogSink = std::function<void(const std::string& line)>;

// The daemon flags every server of ours runs with, the benchmark's bare handler included.
unsigned DaemonFlags();
// A listening socket on host:port (0: any free port) with a wide backlog; the socket and
// the bound port. Throws when it cannot bind.
std::pair<int, int> ListenOn(const std::string& host, int port);

class HttpServer {
  public:
    // `log` receives one line per request; standard error when empty.
    HttpServer(ScoreService& service, HttpLimits limits, LogSink log = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Port 0 takes any free port; returns the bound port. Throws when it cannot bind.
    int Bind(const std::string& host, int port);
    // Serves until Stop. Then takes no new connection, answers the requests that waited for
    // a worker with 503, lets running ones finish, and closes every connection: whatever the
    // clients do, it returns within a few seconds (the database's time-out at most).
    void Run();
    void Stop();

    Metrics& Counters() { return metrics_; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    Metrics metrics_;
};

} // namespace scoreserver
