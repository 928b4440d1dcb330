#include "http_limits.h"

namespace scoreserver {

std::optional<Reply> RefuseOverLimits(const HttpLimits& limits, std::size_t targetSize,
                                      std::size_t headerCount) {
    if (targetSize > limits.maxTarget) return PlainReply(414, "ERR|request too long");
    if (headerCount > limits.maxHeaders) return PlainReply(431, "ERR|too many headers");
    return std::nullopt;
}

} // namespace scoreserver
