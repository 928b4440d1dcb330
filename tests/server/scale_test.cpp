// A million results of a hundred thousand players (million_rows.h: one of them with a tenth
// of all the results, a third of them verified, a fifth of them daily games, 28,000 of those
// on one day), and every filter of the page and the JSON, each player's best and every
// result, player pages, daily boards and the archives of closed days, weeks and months,
// against the real process: each reads an index in rank order, so no page costs more than a
// few milliseconds (a scan of the table took seconds). The bound is loose for a shared
// machine and the sanitizer build; a scan misses it by far.
#include "million_rows.h"
#include "server_fixture.h"
#include "server_process.h"
#include "test_sql.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using scoretest::Backend;
using scoretest::SecondsSince;
using SteadyClock = std::chrono::steady_clock;

constexpr std::int64_t kNow = 1'800'000'000; // Friday 2027-01-15 08:00 UTC

// The day of a seventh of the daily games, and archives of its day, week and month and of
// an older week and month.
constexpr const char* kBusyDay = "2024-12-02";
constexpr std::pair<const char*, const char*> kArchives[] = {{"day", kBusyDay},
                                                             {"week", kBusyDay},
                                                             {"month", "2024-12-01"},
                                                             {"week", "2023-06-05"},
                                                             {"month", "2023-06-01"}};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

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
    std::vector<std::string> boards;
    std::map<std::string, std::string> archives;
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
        // The daily run's boards (a day of 28,000 daily games, a day of a few, a day of
        // none) and the archives of closed periods: the first server keeps each at its first
        // asking, the second reads them kept.
        const size_t seasonsFrom = costs.size();
        for (const char* format : {"", "&format=json"}) {
            for (const char* day : {kBusyDay, "2025-03-03", "2019-01-01"}) {
                std::string body = fetch(
                    std::string("/cgi/version.pl?prg=Korvanta&show&type=0&daily=") + day + format);
                if (*format && day == kBusyDay) boards.push_back(body);
            }
            for (const auto& [kind, start] : kArchives) {
                std::string body = fetch(std::string("/cgi/version.pl?prg=Korvanta&show&type=0") +
                                         "&archive=" + kind + "&start=" + start + format);
                if (*format)
                    archives[std::string(kind) + " " + start + (verifiedOnly ? " verified" : "")] =
                        body;
            }
        }
        std::vector<double> seasons(costs.begin() + static_cast<std::ptrdiff_t>(seasonsFrom),
                                    costs.end());
        std::sort(seasons.begin(), seasons.end());
        std::printf("%zu daily boards and archives (%s): median %.2f ms, most %.2f ms\n",
                    seasons.size(), verifiedOnly ? "verified only" : "keeping them",
                    seasons[seasons.size() / 2] * 1000, seasons.back() * 1000);
    }
    // The busy day's board: its first hundred verified ranked attempts, best first.
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0], boards[1]) << "a daily board shows verified attempts on either server";
    EXPECT_EQ(Count(boards[0], "\"check\":\"verified\""), 100u) << boards[0].substr(0, 500);
    EXPECT_EQ(Count(boards[0], "\"attempt\":\"ranked\""), 100u);
    for (const auto& [kind, body] : archives) {
        EXPECT_NE(body.find("\"kept\":true"), std::string::npos) << kind;
        EXPECT_EQ(Count(body, "\"rank\":"), 103u) << kind << ": three winners, a hundred places";
        EXPECT_EQ(kind.ends_with("verified") || kind.starts_with("day"),
                  Count(body, "\"check\":\"verified\"") == 103u)
            << kind;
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
