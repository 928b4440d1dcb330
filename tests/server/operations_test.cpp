// /health and /metrics, and the JSON log, on the real HTTP layer in process.
#include "request_log.h"
#include "server_fixture.h"

namespace {

using scoretest::Backend;
using scoretest::LiveService;

// Eleven requests of known kinds go through one live service, and the counters must then add up to
// exactly those. The /metrics request comes after them, so the totals below do not include it.
TEST(Operations, HealthWritesNothingAndMetricsCountEveryKind) {
    scoretest::FreshDatabase database(Backend::Sqlite);
    scoreserver::ServiceSettings settings;
    // With two submissions allowed per window, the third is answered 429. The badly named one uses
    // up a place as well: Ann is accepted, Ann1 gets 400, and the next Ann is already over the
    // limit.
    settings.submissions.perWindow = 2;
    LiveService live(database.Location(), settings);
    for (int i = 0; i < 3; ++i) {
        auto health = live.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
    }
    EXPECT_EQ(live.storage->ResultCount(), 0);
    EXPECT_EQ(live.Submit("Ann", 5, "")->body.substr(0, 2), "OK");
    live.SubmitText(scores::SubmissionText("Ann1", 5, live.Check(), ""));
    live.Submit("Ann", 6, ""); // the third in a minute: refused
    live.Get("/cgi/version.pl?prg=Korvanta&show&type=0");
    live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json");
    // Three health checks, three submissions that each took a check value first (six requests),
    // one page and its JSON make 3 + 6 + 2 = 11.
    live.LogLines(11);

    auto metrics = live.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    // The newline added to each expected line ends the number, so a count of 31 cannot pass for 3.
    for (const char* line :
         {"korvanta_requests_total{route=\"health\",status=\"200\"} 3",
          "korvanta_requests_total{route=\"check\",status=\"200\"} 3",
          "korvanta_requests_total{route=\"submit\",status=\"200\"} 1",
          "korvanta_requests_total{route=\"submit\",status=\"400\"} 1",
          "korvanta_requests_total{route=\"submit\",status=\"429\"} 1",
          "korvanta_requests_total{route=\"page\",status=\"200\"} 1",
          "korvanta_requests_total{route=\"json\",status=\"200\"} 1",
          "korvanta_submissions_total{outcome=\"accepted\"} 1",
          "korvanta_submissions_total{outcome=\"bad_name\"} 1",
          "korvanta_submissions_total{outcome=\"rate_limited\"} 1",
          "korvanta_request_duration_seconds_bucket{le=\"+Inf\"} 11",
          "korvanta_request_duration_seconds_count 11", "korvanta_database_errors_total 0"})
        EXPECT_NE(metrics->body.find(std::string(line) + "\n"), std::string::npos) << line << "\n"
                                                                                   << metrics->body;
}

TEST(Operations, JsonLogLinesAreOneObjectEachWithEverythingEscaped) {
    // The path holds a newline, quotes, a backslash and the byte 0xff, which is not valid UTF-8 on
    // its own; the note holds a newline too. Unescaped, either newline would split the record over
    // two lines.
    scoreserver::RequestRecord record{
        std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)),
        "2001:db8::1",
        "GET",
        "/a\n\"b\"\\\xff",
        "?...",
        404,
        0.25,
        "line one\nline two",
        "other"};
    EXPECT_EQ(scoreserver::JsonLogLine(record),
              "{\"time\":\"2027-01-15T08:00:00.000Z\",\"client\":\"2001:db8::1\",\"method\":"
              "\"GET\",\"path\":\"/"
              "a\\u000a\\\"b\\\"\\\\\\u00ff\",\"query\":\"?...\",\"route\":\"other\",\"status\":"
              "404,\"ms\":0.250,\"note\":\"line one\\u000aline two\"}");
    // The plain log writes the same bytes as \x0a, \x5c and \xff, leaves the quotes as they are,
    // and gives the duration two decimals.
    EXPECT_EQ(scoreserver::LogLine(record),
              "2027-01-15T08:00:00.000Z 2001:db8::1 GET /a\\x0a\"b\"\\x5c\\xff?... 404 0.25 ms "
              "(line one\\x0aline two)");
}

} // namespace
