// One plain HTTP GET or POST at a time with libcurl, bounded in time and size, that another
// thread can cut short at once: the transfer runs on a multi handle whose wait the
// canceller wakes, so a run never outlives the program by a time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace scores {

struct FetchLimits {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    size_t maxBody = 64 * 1024; // a longer reply is a failure
};

// A reply the service gave, whatever its status: its refusals come as "ERR|reason" with a
// 4xx status.
struct HttpReply {
    long status = 0;
    std::string body;
};

class HttpFetcher {
  public:
    HttpFetcher();
    ~HttpFetcher();
    HttpFetcher(const HttpFetcher&) = delete;
    HttpFetcher& operator=(const HttpFetcher&) = delete;

    // The reply body, or nothing on any failure: no connection, a time-out, an HTTP
    // error status, a body over the limit, or a cancel.
    std::optional<std::string> Get(const std::string& url, const FetchLimits& limits);
    // The same for a POST of `body` as application/octet-stream.
    std::optional<std::string> Post(const std::string& url, std::span<const uint8_t> body,
                                    const FetchLimits& limits);
    // The reply of any status, or nothing when none came (no connection, a time-out, a body
    // over the limit, a cancel).
    std::optional<HttpReply> GetReply(const std::string& url, const FetchLimits& limits);
    std::optional<HttpReply> PostReply(const std::string& url, std::span<const uint8_t> body,
                                       const FetchLimits& limits);

    // From any thread: the fetch under way and every later one fail at once.
    void Cancel();

  private:
    std::optional<HttpReply> Transfer(const std::string& url, const std::span<const uint8_t>* post,
                                      const FetchLimits& limits);

    void* multi_ = nullptr; // the session: libcurl, loaded on the first Get, and its CURLM
    std::atomic<bool> cancelled_{false};
};

} // namespace scores
