/*
 * Answers score queries over HTTP and logs what it served. A request passes the pre-routing
 * handler, which starts the trace and applies the limits, then the route, which calls the service,
 * and last the logger, which reads the trace and clears it; they can share a thread-local trace
 * because they run on one worker thread. Bind must come before Run, and Stop is meant for another
 * thread, as Run blocks.
 */
#include "http_server.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

namespace scoreserver {

namespace {

using Clock = std::chrono::steady_clock;

// The request a worker thread is serving, for its log line (cpp-httplib serves one request
// per thread at a time and calls the logger on that thread).
struct RequestTrace {
    std::optional<Clock::time_point> start;
    std::string note;
};
thread_local RequestTrace currentTrace;

std::string QueryKind(const httplib::Request& request) {
    // The first match wins, so a query with both version and hs is logged as ?version.
    for (const char* kind : {"version", "hs", "show"})
        if (request.has_param(kind)) return std::string("?") + kind;
    return request.params.empty() ? "" : "?...";
}

} // namespace

HttpServer::HttpServer(ScoreService& service, HttpLimits limits, LogSink log)
    : service_(service), limits_(limits), log_(std::move(log)),
      server_(std::make_unique<httplib::Server>()) {
    if (!log_) log_ = [](const std::string& line) { std::fputs((line + "\n").c_str(), stderr); };
    ApplyLimits(*server_, limits_);
    // This replaces the handler ApplyLimits has just set, as the server holds only one, so the
    // limits must be checked here again.
    server_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            currentTrace = {Clock::now(), {}};
            return RefuseOverLimits(limits_, request, response)
                       ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
        });
    server_->Get("/cgi/version.pl",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     Reply reply = service_.Handle(request.params, request.remote_addr);
                     response.status = reply.status;
                     response.set_content(reply.body, reply.contentType.c_str());
                     currentTrace.note = std::move(reply.logNote);
                 });
    server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        std::string line = request.method + " " + request.path + QueryKind(request) + " " +
                           std::to_string(response.status);
        // A request that never reached the pre-routing handler has no start, and its line carries
        // no time.
        if (currentTrace.start) {
            auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() -
                                                                                *currentTrace.start)
                              .count();
            char time[32];
            std::snprintf(time, sizeof time, " %.2f ms", micros / 1000.0);
            line += time;
        }
        if (!currentTrace.note.empty()) line += " (" + currentTrace.note + ")";
        currentTrace = {};
        log_(line);
    });
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind(const std::string& host, int port) {
    int bound = BindWide(*server_, host, port);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    return bound;
}

void HttpServer::Run() {
    // Set before stopped_ is read, while Stop sets stopped_ before it reads entered_: either Run
    // sees the stop and skips the loop, or Stop sees the entry and waits until the loop can be
    // stopped.
    entered_ = true;
    if (!stopped_) server_->listen_after_bind();
    // Lets Stop leave its wait when the loop was skipped or has already ended.
    finished_ = true;
}

void HttpServer::Stop() {
    stopped_ = true;
    // A stop that comes before the listening loop runs would be lost: wait for the loop.
    while (entered_ && !finished_ && !server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
}

} // namespace scoreserver
