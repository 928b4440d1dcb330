// The seasons kept (docs/daily.md), on both databases: a closed week's and a closed day's
// archives show their winners and each player's best, are read from the tables while the
// period settles and kept for good once it has, and the real `admin prune` keeps whatever
// stands in them.
#include "players.h"
#include "server_fixture.h"
#include "server_process.h"

#include <algorithm>
#include <set>

namespace {

using scoreserver::Period;
using scoreserver::PeriodEnd;
using scoreserver::PeriodStart;
using scoretest::TestPlayer;

constexpr std::int64_t kDay = 86400;

// The players of no key that fill the week: names of letters only.
std::string Filler(int i) {
    std::string name = "Fill";
    for (int n = i + 26; n > 0; n /= 26) name += static_cast<char>('a' + n % 26);
    return name;
}

class ArchiveTest : public scoretest::OnEachDatabase {
  protected:
    std::string Json(const std::string& filter) {
        return live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json" + filter)->body;
    }
    std::string Archive(const char* kind, std::int64_t start) {
        return Json(std::string("&archive=") + kind + "&start=" + scoreserver::DateText(start));
    }
    // The name and score of each result in a JSON list ("winners" or "results").
    static std::vector<std::string> Rows(const std::string& json, const std::string& list) {
        std::vector<std::string> rows;
        auto at = json.find("\"" + list + "\":[");
        const auto end = json.find(']', at);
        for (at = json.find("\"name\":\"", at); at < end; at = json.find("\"name\":\"", at + 1)) {
            const auto name = json.substr(at + 8, json.find('"', at + 8) - at - 8);
            const auto score = json.find("\"score\":", at) + 8;
            rows.push_back(name + json.substr(score, json.find(',', score) - score));
        }
        return rows;
    }
    // A player's game sent with its recording; its check value.
    std::string Send(const TestPlayer& who, const std::string& name, long long score) {
        auto sent = live.SubmitAs(who, name, score, "Peru", name + std::to_string(score));
        EXPECT_EQ(sent.reply->body.substr(0, 2), "OK") << sent.reply->body;
        EXPECT_EQ(live.Upload(sent.p, name + std::to_string(score))->body, "OK");
        return sent.p;
    }
    std::string SendDaily(const TestPlayer& who, const std::string& name, long long score) {
        auto ticket = live.Daily(who);
        const std::string run = name + " daily " + std::to_string(ticket.game.game);
        auto sent = live.SubmitDaily(who, ticket, name, score, run);
        EXPECT_EQ(sent.reply->body.substr(0, 2), "OK") << sent.reply->body;
        EXPECT_EQ(live.Upload(sent.p, run)->body, "OK");
        return sent.p;
    }
    // Every queued run judged: refused for the results of `refused`, verified for the others
    // but those of `waiting`, which stay queued.
    void Judge(const std::set<std::string>& refused, const std::set<std::string>& waiting = {}) {
        // A hold takes one run at a time: a waiting run stays with a hold of its own.
        std::vector<std::pair<std::unique_ptr<scoreserver::RunQueue>, scoreserver::RunJob>> held;
        auto queue = live.storage->OpenRunQueue();
        while (auto job = queue->Take()) {
            std::string name;
            for (const auto& result : live.storage->Latest(500))
                if (result.id == job->resultId) name = result.name;
            if (waiting.contains(name)) {
                held.emplace_back(std::move(queue), *job);
                queue = live.storage->OpenRunQueue();
                continue;
            }
            queue->Finish(*job, {refused.contains(name) ? scoreserver::CheckState::Refused
                                                        : scoreserver::CheckState::Verified,
                                 "{}", live.now});
        }
        for (auto& [hold, job] : held) hold->Release(job);
    }
    // What a service that shows verified results only answers.
    std::string VerifiedOnly(const std::string& filter) {
        scoreserver::ServiceSettings settings = scoretest::Generous();
        settings.requireVerified = true;
        settings.signingKey = live.signingKey;
        settings.clock = [this] { return live.now.load(); };
        scoreserver::ScoreService strict(*live.storage, settings);
        auto reply =
            strict.Handle(scoreserver::ParseTarget(
                              "/cgi/version.pl?prg=Korvanta&show&type=0&format=json" + filter)
                              .query,
                          *scoreserver::ParseIp("127.0.0.1"));
        return std::string(reply.Body());
    }

    scoretest::LiveService live{database.Location(), scoretest::Generous()};
    const TestPlayer ada, bob, cy;
};

TEST_P(ArchiveTest, AClosedWeekAndDayKeepTheirWinnersAndPruningKeepsThem) {
    // Ten weeks before the system's clock, which the real admin prune reads: a Tuesday.
    const std::int64_t week = PeriodStart(Period::Week, scoreserver::UnixNow() - 70 * kDay);
    const std::int64_t day = week + kDay;
    live.now = day + 8 * 3600;
    SendDaily(ada, "Ada", 800);
    SendDaily(bob, "Bob", 600);
    SendDaily(ada, "Adapract", 5000); // practice: never on the board
    SendDaily(cy, "Cy", 900);         // refused
    Send(ada, "Ada", 300);
    Send(ada, "Ada", 700);
    Send(bob, "Bob", 650);
    Send(cy, "Cy", 900); // refused, but the best of all results
    // 102 more players of no key below them all: the week has 105 players, and only the
    // first 100 places of each player's best are kept.
    for (int i = 0; i < 102; ++i) {
        const std::string p = "filler" + std::to_string(i);
        live.storage->IssueCheck({p, "net", live.now, 0, 1000});
        ASSERT_TRUE(
            live.storage->SpendCheckAndStore(p, 0, {Filler(i), "Chile", 10 + i, live.now + i})
                .stored);
    }
    Judge({"Cy"}, {"Bob"});
    const std::string notOver = "ERR|that period is not over yet";
    EXPECT_EQ(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&archive=week&start=" +
                       scoreserver::DateText(week))
                  ->body,
              notOver);
    EXPECT_EQ(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&archive=day&start=" +
                       scoreserver::DateText(day))
                  ->status,
              404);
    for (const std::string& bad : {"&archive=week&start=" + scoreserver::DateText(day),
                                   std::string("&archive=year&start=2026-01-01"),
                                   std::string("&archive=day&start=yesterday")})
        EXPECT_EQ(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0" + bad)->status, 400) << bad;

    // Closed, not settled yet: read from the tables as they stand.
    live.now = PeriodEnd(Period::Week, week) + 3600;
    using Names = std::vector<std::string>;
    std::string open = Archive("week", week);
    EXPECT_NE(open.find("\"kept\":false"), std::string::npos) << open;
    EXPECT_EQ(Rows(open, "winners"), (Names{"Cy900", "Ada700", "Bob650"}));
    // Settled in time, but a run of the week still waits for its verdict.
    live.now = PeriodEnd(Period::Week, week) + kDay + 1;
    EXPECT_NE(Archive("week", week).find("\"kept\":false"), std::string::npos);
    Judge({});
    live.now += kDay; // past the page of a moment ago

    const std::string kept = Archive("week", week);
    EXPECT_EQ(kept.rfind("{\"archive\":\"week\",\"start\":\"" + scoreserver::DateText(week) +
                             "\",\"last_day\":\"" + scoreserver::DateText(week + 6 * kDay) +
                             "\",\"kept\":true,\"verified_only\":false,\"winners\":[",
                         0),
              0u)
        << kept;
    EXPECT_EQ(Rows(kept, "winners"), (Names{"Cy900", "Ada700", "Bob650"}));
    const auto results = Rows(kept, "results");
    ASSERT_EQ(results.size(), 100u);
    EXPECT_EQ(std::set<std::string>(results.begin(), results.end()).size(), 100u)
        << "each player once";
    EXPECT_EQ(results.back(), Filler(5) + "15") << "the 100th place";
    EXPECT_EQ(std::count(results.begin(), results.end(), "Ada300"), 0);
    EXPECT_NE(kept.find("\"run\":\"/runs/"), std::string::npos) << "its runs to watch";
    const std::string verified = VerifiedOnly("&archive=week&start=" + scoreserver::DateText(week));
    EXPECT_EQ(Rows(verified, "results"), (Names{"Ada700", "Bob650"})) << verified;
    EXPECT_NE(verified.find("\"verified_only\":true"), std::string::npos);

    // The day's: its ranked attempts the verifier passed, no practice.
    const std::string daily = Archive("day", day);
    EXPECT_EQ(Rows(daily, "winners"), (Names{"Ada800", "Bob600"})) << daily;
    EXPECT_EQ(Rows(daily, "results"), (Names{"Ada800", "Bob600"}));
    EXPECT_NE(daily.find("\"kept\":true,\"verified_only\":true"), std::string::npos) << daily;
    std::string page = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&archive=day&start=" +
                                scoreserver::DateText(day))
                           ->body;
    EXPECT_NE(page.find("<span class=\"place\">1st</span> <strong>Ada</strong>"), std::string::npos)
        << page;
    std::string metrics = live.Get("/metrics")->body;
    for (const char* line : {"korvanta_archives_kept_total{period=\"week\"} 1",
                             "korvanta_archives_kept_total{period=\"day\"} 1"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;

    // The real admin prune: the week's month is kept first; what stands in an archive stays.
    scoretest::TempFolder folder;
    scoretest::ChildProcess prune(
        {KORVANTA_SCORES_PATH, "admin", "--db", database.Location(), "prune", "--older-than", "30"},
        folder.File("prune.txt"));
    ASSERT_EQ(prune.Wait(60), 0) << scoretest::ReadFile(folder.File("prune.txt"));
    // The five last fillers, Ada's 300 (not her best), her practice and Cy's refused daily.
    EXPECT_NE(scoretest::ReadFile(folder.File("prune.txt")).find("kept 1 archives, removed 8"),
              std::string::npos)
        << scoretest::ReadFile(folder.File("prune.txt"));
    live.now += kDay;
    EXPECT_EQ(Archive("week", week), kept);
    EXPECT_EQ(Archive("day", day), daily);
    const std::string month = Archive("month", PeriodStart(Period::Month, week));
    EXPECT_EQ(Rows(month, "results"), results) << month;
    EXPECT_EQ(live.storage->ResultCount(), 4 + 4 + 102 - 8);

    // Kept for good: a verdict taken back later changes the tables, not the archives.
    std::int64_t adas = 0;
    for (const auto& result : live.storage->Latest(500))
        if (result.name == "Ada" && result.score == 700) adas = result.id;
    ASSERT_TRUE(live.storage->Requeue(adas, live.now));
    live.now += kDay;
    EXPECT_EQ(Rows(Archive("week", week), "results"), results);
    EXPECT_EQ(Rows(VerifiedOnly("&archive=week&start=" + scoreserver::DateText(week)), "results"),
              (Names{"Ada700", "Bob650"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveTest,
                         testing::Values(scoretest::Backend::Sqlite, scoretest::Backend::Postgres),
                         scoretest::BackendName);

} // namespace
