// A million results of a hundred thousand players (million_rows.h), and every filter of the
// page and the JSON, each player's best and every result, and player pages,
// against the real process: each reads an index in rank order, so no page costs more than a
// few milliseconds (a scan of the table took seconds). The bound is loose for a shared
// machine and the sanitizer build; a scan misses it by far.
#include "million_rows.h"
#include "server_fixture.h"
#include "server_process.h"
#include "test_sql.h"

#include <algorithm>
#include <set>

namespace {

using scoretest::Backend;
using scoretest::SecondsSince;
using SteadyClock = std::chrono::steady_clock;

constexpr std::int64_t kNow = 1'800'000'000; // Friday 2027-01-15 08:00 UTC

class ScaleTest : public scoretest::ByDatabase {};

TEST_P(ScaleTest, EveryFilterStaysCheapAtAMillionRows) {
    scoretest::TempFolder folder;
    std::string db =
        GetParam() == Backend::Sqlite ? folder.File("scores.sqlite") : scoretest::EmptyPostgres();
    ASSERT_FALSE(db.empty());
    auto fillStart = SteadyClock::now();
    ASSERT_EQ(scoretest::FillMillionRows(db), "");
    std::printf("a million rows in %.1f s\n", SecondsSince(fillStart));

    // The page's clock is the system's: the fill's times are relative to 2027, so every
    // period but "all" may be empty today; a fresh country misses the page cache each time.
    // A second server shows only verified results.
    std::vector<double> costs;
    int filled = 0;
    std::set<std::string> bestOfAll;
    for (bool verifiedOnly : {false, true}) {
        scoretest::ServerProcess server(db,
                                        verifiedOnly
                                            ? std::vector<std::string>{"--require-verified"}
                                            : std::vector<std::string>{},
                                        folder.File("server.log"));
        ASSERT_TRUE(server.Ready());
        auto fetch = [&](const std::string& target) {
            auto start = SteadyClock::now();
            auto reply = server.Fetch(target);
            costs.push_back(SecondsSince(start));
            EXPECT_TRUE(reply && reply->status == 200) << target;
            return reply ? reply->body : std::string();
        };
        for (const char* period : {"all", "week", "month"})
            for (const char* view : {"", "&view=all"})
                for (const char* format : {"", "&format=json"})
                    for (const char* country : {"", "LandH", "landq", "Nowhere", "Qqq"}) {
                        std::string body =
                            fetch(std::string("/cgi/version.pl?prg=Korvanta&show&type=0&period=") +
                                  period + view + format +
                                  (*country ? std::string("&country=") + country : ""));
                        filled += body.find("P") != std::string::npos &&
                                  std::string(period) == "all" &&
                                  std::string(country).rfind("Land", 0) == 0;
                        if (!verifiedOnly && !*view && *format && !*country && period[0] == 'a')
                            bestOfAll.insert(body);
                    }
        // Player pages: the prolific player's (100,000 results), one of ten, and no one's.
        for (const char* format : {"", "&format=json"})
            for (const std::string& player :
                 {std::string(scoretest::kProlific), std::string(63, '0') + "7",
                  std::string(64, 'e'), std::string("Nobody")}) {
                std::string body =
                    fetch("/cgi/version.pl?prg=Korvanta&show&type=0&player=" + player + format);
                if (player == scoretest::kProlific) {
                    EXPECT_NE(body.find("P999999"), std::string::npos) << body.substr(0, 500);
                }
            }
    }
    EXPECT_GE(filled, 8) << "the country pages of all time list their results";
    // Each player's best: one row a player, and the prolific player once.
    ASSERT_EQ(bestOfAll.size(), 1u);
    const std::string& json = *bestOfAll.begin();
    std::set<std::string> players;
    size_t rows = 0;
    for (auto at = json.find("\"player\":\""); at != std::string::npos;
         at = json.find("\"player\":\"", at + 1), ++rows)
        players.insert(json.substr(at + 10, 64));
    EXPECT_EQ(rows, 100u);
    EXPECT_EQ(players.size(), rows) << "a player is listed twice";
    std::sort(costs.begin(), costs.end());
    std::printf("%zu page costs: median %.2f ms, most %.2f ms\n", costs.size(),
                costs[costs.size() / 2] * 1000, costs.back() * 1000);
    EXPECT_LT(costs[costs.size() / 2], 0.02);
    EXPECT_LT(costs.back(), 0.25);

    // The same filters on the fill's own weeks and months, straight on the storage.
    auto storage =
        scoreserver::OpenStorage(db, scoreserver::StorageSettings{1, 5, 5000, 1000, 200000, false});
    using scoreserver::Period;
    std::int64_t old = kNow - 100 * 86400;
    double most = 0;
    for (Period period : {Period::Week, Period::Month})
        for (const char* country : {"", "LandH", "Nowhere"})
            for (bool verified : {false, true})
                for (bool eachPlayer : {false, true}) {
                    auto start = SteadyClock::now();
                    auto rows = storage->Best({period, scoreserver::PeriodStart(period, old),
                                               country, 100, verified, eachPlayer});
                    most = std::max(most, SecondsSince(start));
                    EXPECT_EQ(rows.empty(), std::string(country) == "Nowhere") << country;
                    std::set<std::string> seen;
                    for (const auto& row : rows) {
                        EXPECT_TRUE(!verified || row.check == scoreserver::CheckState::Verified);
                        EXPECT_TRUE(!eachPlayer || seen.insert(row.pk).second) << row.pk;
                    }
                }
    EXPECT_LT(most, 0.25);

    // A new result's place at a million rows, the best, the worst and between, of the
    // prolific player (its own best is ahead of all but the best) and of a new one: what a
    // count of every other player's best ahead says, when within the first thousand.
    for (bool verified : {false, true})
        for (const std::string& pk : {std::string(scoretest::kProlific), std::string(64, 'e')})
            for (std::int64_t score : {5'000'000, 999'990, 999'000, 0}) {
                scoreserver::StoredResult result{"Zed", "Peru", score, kNow, 5'000'000};
                result.pk = pk;
                std::string s = std::to_string(score);
                std::int64_t others = scoretest::Number(
                    GetParam(), db,
                    "SELECT count(*) FROM bests WHERE kind = 2 AND period = 0 AND verified = " +
                        std::to_string(verified) + " AND player <> '" + pk + "' AND (score > " + s +
                        " OR (score = " + s + " AND at < " + std::to_string(kNow) + "))");
                auto rank = storage->Rank(result, 1000, verified);
                if (others < 1000)
                    EXPECT_EQ(rank, others + 1) << score << " " << pk << " " << verified;
                else
                    EXPECT_FALSE(rank) << score << " " << pk << " " << verified;
            }
}

INSTANTIATE_TEST_SUITE_P(Backends, ScaleTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

} // namespace
