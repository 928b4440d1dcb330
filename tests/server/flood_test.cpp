// Floods of checks from many addresses, through a trusted proxy (X-Forwarded-For from the
// loopback address), on both databases: no network fills the store, an IPv6 /64 counts as
// one client, and honest players keep getting checks that they can spend.
#include "scores/codec.h"
#include "server_fixture.h"
#include "server_process.h"

namespace {

using scoretest::Backend;
using scoretest::ServerProcess;

constexpr const char* kCheck = "/cgi/version.pl?version&prg=Korvanta";

class FloodTest : public scoretest::ByDatabase {
  protected:
    std::string Database() {
        return GetParam() == Backend::Sqlite ? folder.File("scores.sqlite")
                                             : scoretest::EmptyPostgres();
    }
    scoretest::TempFolder folder;
};

TEST_P(FloodTest, NoNetworkFillsTheCheckStore) {
    std::string db = Database();
    ASSERT_FALSE(db.empty());
    // A store of 2,000 open values, 100 a network; 20 networks try for 120 each and fill it.
    ServerProcess server(db,
                         {"--trusted-proxy", "127.0.0.1/32", "--open-checks", "2000",
                          "--check-quota", "100", "--checks-per-minute", "1000"},
                         folder.File("server.log"));
    ASSERT_TRUE(server.Ready());
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    int granted = 0, refused = 0;
    for (int network = 0; network < 20; ++network)
        for (int i = 0; i < 120; ++i) {
            std::string address =
                "10." + std::to_string(network) + ".7." + std::to_string(i % 250 + 1);
            auto reply = client.Get(kCheck, {{"X-Forwarded-For", address}});
            ASSERT_TRUE(reply);
            if (reply->status == 200) ++granted;
            if (reply->status == 429) ++refused;
        }
    EXPECT_EQ(granted, 20 * 100);
    EXPECT_EQ(refused, 20 * 20) << "each network beyond its quota";

    // An honest player elsewhere still gets a check (SQLite: the fullest network gives up
    // its oldest), and spends it.
    auto check = client.Get(kCheck, {{"X-Forwarded-For", "192.0.2.10"}});
    ASSERT_TRUE(check);
    ASSERT_EQ(check->status, 200);
    std::string p = scoretest::CheckValueOf(check->body);
    auto sent = client.Get(("/cgi/version.pl?hs&prg=Korvanta&inf=" +
                            scores::EncodeText(scores::SubmissionText("Honest", 9, p, "")))
                               .c_str(),
                           {{"X-Forwarded-For", "192.0.2.10"}});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body.substr(0, 2), "OK");
}

TEST_P(FloodTest, AnIpv6Slash64IsOneClient) {
    std::string db = Database();
    ASSERT_FALSE(db.empty());
    ServerProcess server(db, {"--trusted-proxy", "127.0.0.1/32"}, folder.File("server.log"));
    ASSERT_TRUE(server.Ready());
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    int granted = 0;
    for (int i = 0; i < 200; ++i) {
        char address[64];
        std::snprintf(address, sizeof address, "2001:db8:1:2:%x::%x", i, i + 1);
        auto reply = client.Get(kCheck, {{"X-Forwarded-For", address}});
        ASSERT_TRUE(reply);
        granted += reply->status == 200;
    }
    EXPECT_EQ(granted, 60) << "the default 60 checks a minute, for the whole /64";
    auto neighbour = client.Get(kCheck, {{"X-Forwarded-For", "2001:db8:1:3::1"}});
    ASSERT_TRUE(neighbour);
    EXPECT_EQ(neighbour->status, 200) << "the next /64 is another client";
    // An untrusted peer's header is ignored: it counts as itself.
    // (SQLite: a file of its own, one server a file.)
    ServerProcess direct(GetParam() == Backend::Sqlite ? folder.File("direct.sqlite") : db, {},
                         folder.File("direct.log"));
    httplib::Client other("127.0.0.1", direct.Port());
    auto spoofed = other.Get(kCheck, {{"X-Forwarded-For", "2001:db8:1:3::1"}});
    ASSERT_TRUE(spoofed);
    EXPECT_EQ(spoofed->status, 200);
    // A request is logged once its reply has gone out, which may be just after the client
    // read it.
    const char* logged = " 127.0.0.1 GET /cgi/version.pl?version 200";
    for (int wait = 0; wait < 100 && direct.Log().find(logged) == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(direct.Log().find(logged), std::string::npos) << direct.Log();
}

INSTANTIATE_TEST_SUITE_P(Backends, FloodTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

} // namespace
