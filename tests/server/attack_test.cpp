// Hostile and careless clients against the real korvanta-scores process: slow and idle
// connections, a flood of headers, ranges, forged log lines, and SIGTERM while they hang on.
#include "scores/codec.h"
#include "server_process.h"

#include <memory>
#include <sstream>
#include <thread>

namespace {

using scoretest::BodyOf;
using scoretest::RawConnection;
using scoretest::SecondsSince;
using scoretest::ServerProcess;
using scoretest::StatusOf;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kCheck = "/cgi/version.pl?version&prg=Korvanta";
constexpr const char* kPage = "/cgi/version.pl?prg=Korvanta&show&type=0";

// A loopback source address of its own for connection `i`: 127.1.x.y.
std::string Source(int i) {
    return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

// Connections that send the start of a request and then one header line now and then, as
// slowloris does, each from an address of its own.
std::vector<std::unique_ptr<RawConnection>> Slowloris(int port, int count, int firstSource) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < count; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port, Source(firstSource + i)));
        slow.back()->Send("GET /cgi/version.pl?version&prg=Korvanta HTTP/1.1\r\nHost: x\r\n");
    }
    return slow;
}

class AttackTest : public testing::Test {
  protected:
    scoretest::TempFolder folder;
    ServerProcess server{folder.File("scores.sqlite"),
                         {"--workers", "2", "--client-timeout", "2"},
                         folder.File("server.log")};
};

TEST_F(AttackTest, SlowAndIdleConnectionsCostNoWorkerAndTimeOut) {
    ASSERT_TRUE(server.Ready());
    const int port = server.Port();
    // Many more than the two workers: 40 slowloris connections and 40 idle keep-alive ones.
    auto slow = Slowloris(port, 40, 0);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port, Source(100 + i)));
        ASSERT_TRUE(idle.back()->Send(scoretest::Get(kPage)));
        ASSERT_EQ(StatusOf(idle.back()->Read(2000)), 200) << i;
    }
    for (auto& connection : slow) connection->Send("X-Slow: 1\r\n");

    // An honest client is answered at once, by the event loop and a free worker.
    auto start = SteadyClock::now();
    auto check = server.Fetch(kCheck);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->body.substr(0, 3), "OK|");
    EXPECT_LT(SecondsSince(start), 1.0);

    // Silent connections are closed after the client time-out (2 s here), slow or idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    int closed = 0;
    for (auto& connection : idle) {
        connection->Read(1500);
        closed += connection->Closed();
    }
    EXPECT_EQ(closed, 40);
    int slowClosed = 0;
    for (auto& connection : slow)
        slowClosed +=
            !connection->Send("X-Slow: 2\r\n\r\n") || (connection->Read(500), connection->Closed());
    EXPECT_EQ(slowClosed, 40);
}

TEST_F(AttackTest, OneAddressHoldsABoundedNumberOfConnections) {
    ASSERT_TRUE(server.Ready());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 40; ++i)
        held.push_back(std::make_unique<RawConnection>(server.Port(), "127.2.0.1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int refused = 0;
    for (auto& connection : held) {
        connection->Read(50);
        refused += connection->Closed();
    }
    EXPECT_EQ(refused, 40 - 32) << "32 connections an address, the rest closed at once";
    // Other addresses are served meanwhile.
    auto page = server.Fetch(kPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST_F(AttackTest, AHeaderFloodIsCutOffWithinTheConnectionsMemory) {
    ASSERT_TRUE(server.Ready());
    long before = server.ResidentKiB();
    RawConnection flood(server.Port());
    ASSERT_TRUE(flood.Send("GET / HTTP/1.1\r\nHost: x\r\n"));
    const std::string chunk = "X-Flood: " + std::string(1014, 'a') + "\r\n"; // 1 KiB a line
    std::string block;
    for (int i = 0; i < 64; ++i) block += chunk;
    size_t sent = 0;
    // Up to 100 MB, as the attack sent; the server stops reading long before.
    while (sent < 100u << 20 && flood.Send(block)) {
        sent += block.size();
        if (sent > 8u << 20) break; // the kernel's buffers hold a few MB at most
    }
    std::string reply = flood.Read(2000);
    EXPECT_TRUE(StatusOf(reply) == 431 || flood.Closed()) << reply.substr(0, 200);
    EXPECT_LT(sent, 8u << 20) << "the server went on reading";
    EXPECT_LT(server.ResidentKiB() - before, 20 * 1024) << "KiB grown";
    EXPECT_EQ(server.Fetch(kPage)->status, 200);
}

TEST_F(AttackTest, RangesAreIgnoredOnGeneratedReplies) {
    ASSERT_TRUE(server.Ready());
    std::string whole = server.Fetch(kPage)->body;
    std::string ranges = "bytes=0-";
    while (ranges.size() < 8000) ranges += ",0-";
    httplib::Client client("127.0.0.1", server.Port());
    auto reply = client.Get(kPage, {{"Range", ranges}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body.size(), whole.size());
    EXPECT_EQ(reply->get_header_value("Content-Type").find("multipart"), std::string::npos);
}

TEST_F(AttackTest, AnEncodedLineBreakWritesNoLogLineOfItsOwn) {
    ASSERT_TRUE(server.Ready());
    // A path that, decoded, would end the line and forge an accepted submission.
    const std::string forged = "%0A2027-01-15T08:00:00.000Z%20192.0.2.1%20GET%20/cgi/"
                               "version.pl?hs%20200%200.50%20ms";
    RawConnection client(server.Port());
    client.Send("GET /x" + forged + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusOf(client.Read(2000)), 404);
    server.Fetch("/health");
    std::string log = server.Log();
    // Every line is the server's own: starts with its time stamp, or "korvanta-scores:".
    std::istringstream lines(log);
    std::string line;
    int requests = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(line.rfind("korvanta-scores:", 0) == 0 || line.rfind("20", 0) == 0) << line;
        EXPECT_EQ(line.find("192.0.2.1 GET"), std::string::npos) << line;
        requests += line.find(" GET /x\\x0a2027") != std::string::npos;
    }
    EXPECT_EQ(requests, 1) << log;
}

TEST_F(AttackTest, OtherMethodsGet405WithAllow) {
    ASSERT_TRUE(server.Ready());
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        RawConnection client(server.Port());
        client.Send(std::string(method) + " " + kCheck +
                    " HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
        std::string reply = client.Read(2000);
        EXPECT_EQ(StatusOf(reply), 405) << method << reply;
        EXPECT_NE(reply.find("Allow: GET, HEAD"), std::string::npos) << reply;
    }
    httplib::Client client("127.0.0.1", server.Port());
    auto head = client.Head(kPage);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
}

TEST(SigtermTest, StopsWithinSecondsWhateverClientsDoAndKeepsOpenChecks) {
    scoretest::TempFolder folder;
    std::vector<std::string> args = {"--workers", "2"};
    std::string p;
    {
        ServerProcess server(folder.File("scores.sqlite"), args, folder.File("first.log"));
        ASSERT_TRUE(server.Ready());
        p = scoretest::CheckValueOf(server.Fetch(kCheck)->body);
        ASSERT_EQ(p.size(), 32u);
        auto slow = Slowloris(server.Port(), 8, 0);
        std::vector<std::unique_ptr<RawConnection>> readers;
        for (int i = 0; i < 8; ++i) {
            // Asks for pages and never reads them.
            readers.push_back(std::make_unique<RawConnection>(server.Port(), Source(50 + i)));
            for (int j = 0; j < 20; ++j) readers.back()->Send(scoretest::Get(kPage));
        }
        auto start = SteadyClock::now();
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(10), 0) << server.Log();
        EXPECT_LT(SecondsSince(start), 3.0);
        EXPECT_NE(server.Log().find("korvanta-scores: stopped"), std::string::npos);
    }
    ServerProcess again(folder.File("scores.sqlite"), args, folder.File("second.log"));
    ASSERT_TRUE(again.Ready());
    auto sent = again.Fetch("/cgi/version.pl?hs&prg=Korvanta&inf=" +
                            scores::EncodeText(scores::SubmissionText("Kept", 5, p, "")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body.substr(0, 2), "OK") << "the check value survived the stop";
}

// PostgreSQL took any text as a check value: bytes it cannot store as text failed the whole
// request with a log entry over several lines, and a NUL cut the value short.
TEST(PostgresCheckValues, OnlyIssuedValuesAreSpentAndRefusalsLogOneLine) {
    KORVANTA_NEED_POSTGRES();
    std::string url = scoretest::EmptyPostgres();
    ASSERT_FALSE(url.empty());
    scoretest::TempFolder folder;
    ServerProcess server(url, {"--workers", "2", "--rate-limit", "100"}, folder.File("pg.log"));
    ASSERT_TRUE(server.Ready());
    std::string p = scoretest::CheckValueOf(server.Fetch(kCheck)->body);
    ASSERT_EQ(p.size(), 32u);
    for (const std::string& bad :
         {p + std::string("\0junk", 5), std::string("\xff\xfe", 2) + p.substr(2), p + "\n"}) {
        auto reply = server.Fetch("/cgi/version.pl?hs&prg=Korvanta&inf=" +
                                  scores::EncodeText(scores::SubmissionText("Eve", 5, bad, "")));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 403);
        EXPECT_EQ(reply->body.substr(0, 4), "ERR|");
    }
    auto good = server.Fetch("/cgi/version.pl?hs&prg=Korvanta&inf=" +
                             scores::EncodeText(scores::SubmissionText("Ann", 5, p, "")));
    EXPECT_EQ(good->body.substr(0, 2), "OK");
    std::string log = server.Log();
    EXPECT_EQ(log.find("PostgreSQL: ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find(" 503 "), std::string::npos) << log;
}

} // namespace
