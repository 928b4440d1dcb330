// The per-address limits in memory (the SQLite server's): a flood from ever new addresses
// is forgotten a window after it, while a blocked client stays blocked.
#include "rate_limiter.h"

#include <gtest/gtest.h>

namespace {

TEST(RateLimiter, ForgetsIdleClientsAWindowLaterButNotABlock) {
    scoreserver::RateLimiter limiter({2, 60, 300, 100000});
    const std::int64_t start = 1'800'000'000;
    for (int i = 0; i < 5000; ++i) EXPECT_TRUE(limiter.Allow("flood" + std::to_string(i), start));
    for (int i = 0; i < 3; ++i) limiter.Allow("greedy", start);
    EXPECT_FALSE(limiter.Allow("greedy", start));
    EXPECT_EQ(limiter.Clients(), 5001u);

    EXPECT_TRUE(limiter.Allow("next", start + 60));
    EXPECT_EQ(limiter.Clients(), 2u) << "the flood's addresses are forgotten, the block is not";
    EXPECT_FALSE(limiter.Allow("greedy", start + 60));
    EXPECT_TRUE(limiter.Allow("greedy", start + 301));
}

} // namespace
