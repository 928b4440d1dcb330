/*
 * Turns the process's descriptor limit into a number of connections, and refuses requests whose
 * target or header count is too large.
 */
#include "http_limits.h"

#include <sys/resource.h>

#include <algorithm>

namespace scoreserver {

std::size_t RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // An unlimited value becomes a finite one, twice the connection cap.
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t(kMostConnections) * 2 : limit.rlim_cur;
}

int ConnectionsFor(std::size_t descriptors, std::size_t kept) {
    // 1024 descriptors with 100 kept leave 924; 110 with 100 kept still give the floor of 16.
    std::size_t left = descriptors > kept + 16 ? descriptors - kept : 16;
    return static_cast<int>(std::min<std::size_t>(left, kMostConnections));
}

std::optional<Reply> RefuseOverLimits(const HttpLimits& limits, std::size_t targetSize,
                                      std::size_t headerCount) {
    // A value equal to its limit passes, and the target is judged first.
    if (targetSize > limits.maxTarget) return PlainReply(414, "ERR|request too long");
    if (headerCount > limits.maxHeaders) return PlainReply(431, "ERR|too many headers");
    return std::nullopt;
}

} // namespace scoreserver
