// What the score service answers on /cgi/version.pl: the check, the encoded submission and
// the world page. Knows nothing of HTTP beyond the decoded query and the client's address.
#pragma once

#include "rate_limiter.h"
#include "storage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace scoreserver {

struct ServiceSettings {
    std::int64_t maxScore = 100'000'000;
    std::int64_t checkLifetimeSeconds = 600;
    RateLimits submissions;
    // Checks are cheap but each one is remembered for a while: a flood is refused too.
    RateLimits checks{60, 60, 60};
    // Seconds since the Unix epoch; the system clock when empty.
    std::function<std::int64_t()> clock;
};

struct Reply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string logNote; // for the server's log only, never sent
};

using Query = std::multimap<std::string, std::string>;

inline constexpr std::string_view kProgram = "Korvanta";
inline constexpr std::size_t kMaxEncodedLength = 512;

class ScoreService {
  public:
    ScoreService(Storage& storage, ServiceSettings settings);
    Reply Handle(const Query& query, const std::string& client);

  private:
    Reply Check(const std::string& client);
    Reply Submit(const Query& query, const std::string& client);
    Reply Show(const Query& query);
    std::int64_t Now() const;

    // Built pages are kept until this process stores a result, and for at most a second
    // so that results other servers store on a shared database show up soon.
    struct CachedPage {
        Reply reply;
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point built;
    };
    static constexpr std::size_t kMaxCachedPages = 64;
    static constexpr std::chrono::seconds kPageLifetime{1};

    Storage& storage_;
    ServiceSettings settings_;
    RateLimiter submissions_;
    RateLimiter checks_;
    std::mutex pagesMutex_;
    std::map<std::string, CachedPage> pages_;
};

// 32 hexadecimal digits from the system's random source.
std::string NewCheckValue();

} // namespace scoreserver
