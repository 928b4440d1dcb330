// Cases that need something from outside the build: the throw-away PostgreSQL cluster
// (scripts/throwaway-postgres.sh), nginx, a browser, a display. Where it is missing, such a
// case skips and says what it lacks, so a plain ctest in a build passes. scripts/test.sh
// provides all of them and sets KORVANTA_TEST_REQUIRE_ALL=1, under which a case that lacks
// one fails instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testneeds {

inline bool RequireAll() {
    const char* all = std::getenv("KORVANTA_TEST_REQUIRE_ALL");
    return all && std::string(all) == "1";
}

inline bool HavePostgres() {
    const char* url = std::getenv("KORVANTA_TEST_PG_URL");
    return url && *url;
}

} // namespace testneeds

// In a test's body or SetUp: the case goes no further without `available`.
#define KORVANTA_NEED(available, what)                                                             \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (testneeds::RequireAll()) FAIL() << (what) << " is missing";                        \
            GTEST_SKIP() << (what) << " is missing; scripts/test.sh provides it";                  \
        }                                                                                          \
    } while (0)

#define KORVANTA_NEED_POSTGRES()                                                                   \
    KORVANTA_NEED(testneeds::HavePostgres(),                                                       \
                  "the throw-away PostgreSQL cluster (KORVANTA_TEST_PG_URL, started by "           \
                  "scripts/throwaway-postgres.sh)")
