#include "http_limits.h"

namespace scoreserver {

std::optional<Reply> RefuseOverLimits(const HttpLimits& limits, std::size_t targetSize,
                                      std::size_t headerCount) {
    if (targetSize > limits.maxTarget)
        return Reply{414,    "text/plain; charset=utf-8", "ERR|request too long", {}, {}, false,
                     nullptr};
    if (headerCount > limits.maxHeaders)
        return Reply{431,    "text/plain; charset=utf-8", "ERR|too many headers", {}, {}, false,
                     nullptr};
    return std::nullopt;
}

} // namespace scoreserver
