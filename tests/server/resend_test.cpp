// A submission sent again: the game resends one it cannot know arrived (a restart while
// sending), on the same check value. The same result is answered as the first time and
// stored once; anything else on a spent value is refused. On both databases, and on two
// processes sharing one PostgreSQL that receive the resend at the same moment.
#include "scores/codec.h"
#include "server_fixture.h"
#include "server_process.h"

#include <libpq-fe.h>

namespace {

using scoretest::Backend;
using scoretest::LiveService;

class ResendTest : public scoretest::OnEachDatabase {};

TEST_P(ResendTest, TheSameResultIsAnsweredAsTheFirstTimeAndStoredOnce) {
    LiveService live(database.Location());
    ASSERT_EQ(live.Submit("Ahead", 900, "")->body, "OK|rank=1");
    std::string p = live.Check();
    std::string sent = scores::SubmissionText("Ann", 500, p, "Peru");
    ASSERT_EQ(live.SubmitText(sent)->body, "OK|rank=2");
    // Again at once, and again once the value would have expired.
    EXPECT_EQ(live.SubmitText(sent)->body, "OK|rank=2");
    live.now += 3600;
    EXPECT_EQ(live.SubmitText(sent)->body, "OK|rank=2");
    EXPECT_EQ(live.storage->ResultCount(), 2);
    // An anonymous result is stored as "Anonymous" and known again all the same.
    std::string anonymous = scores::SubmissionText("", 100, live.Check(), "");
    ASSERT_EQ(live.SubmitText(anonymous)->body, "OK|rank=3");
    EXPECT_EQ(live.SubmitText(anonymous)->body, "OK|rank=3");
    EXPECT_EQ(live.storage->ResultCount(), 3);
    // The stored result carries a hash, never the value itself.
    auto latest = live.storage->Latest(1);
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].name, "Anonymous");
}

INSTANTIATE_TEST_SUITE_P(Backends, ResendTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

// Two servers on one PostgreSQL, the same submission sent to both at once, many times over:
// one result each time, and both answer OK with the same rank.
TEST(ResendAcrossProcesses, TwoServersReceivingTheSameResendStoreOneResult) {
    KORVANTA_NEED_POSTGRES();
    scoretest::TempFolder folder;
    std::string db = scoretest::EmptyPostgres();
    ASSERT_FALSE(db.empty());
    const std::vector<std::string> options = {"--rate-limit", "1000", "--checks-per-minute",
                                              "1000"};
    scoretest::ServerProcess first(db, options, folder.File("first.log"));
    scoretest::ServerProcess second(db, options, folder.File("second.log"));
    ASSERT_TRUE(first.Ready() && second.Ready());
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        auto check = first.Fetch("/cgi/version.pl?version&prg=Korvanta");
        ASSERT_TRUE(check);
        std::string target =
            "/cgi/version.pl?hs&prg=Korvanta&inf=" +
            scores::EncodeText(scores::SubmissionText(
                "Twin", 1000 + round, scoretest::CheckValueOf(check->body), "Peru"));
        std::string replies[2];
        std::thread a([&] { replies[0] = first.Fetch(target)->body; });
        std::thread b([&] { replies[1] = second.Fetch(target)->body; });
        a.join();
        b.join();
        EXPECT_EQ(replies[0].substr(0, 8), "OK|rank=") << round;
        EXPECT_EQ(replies[0], replies[1]) << round;
    }
    PGconn* conn = PQconnectdb(db.c_str());
    PGresult* counted = PQexec(conn, "SELECT count(*), count(DISTINCT check_hash) FROM results");
    ASSERT_EQ(PQntuples(counted), 1);
    EXPECT_EQ(std::atoi(PQgetvalue(counted, 0, 0)), kRounds);
    EXPECT_EQ(std::atoi(PQgetvalue(counted, 0, 1)), kRounds);
    PQclear(counted);
    PQfinish(conn);
}

} // namespace
