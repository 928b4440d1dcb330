// The score service on HTTP: /cgi/version.pl on cpp-httplib with our limits, one log line
// per request (method, path and the kind of query, never its values; status; time).
#pragma once

#include "http_limits.h"
#include "service.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace scoreserver {

using LogSink = std::function<void(const std::string& line)>;

class HttpServer {
  public:
    // `log` receives one line per request; standard error when empty.
    HttpServer(ScoreService& service, HttpLimits limits, LogSink log = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Port 0 takes any free port; returns the bound port. Throws when it cannot bind.
    int Bind(const std::string& host, int port);
    // Serves until Stop; requests under way are answered before it returns.
    void Run();
    void Stop();

  private:
    ScoreService& service_;
    HttpLimits limits_;
    LogSink log_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> stopped_{false}, entered_{false}, finished_{false};
};

} // namespace scoreserver
