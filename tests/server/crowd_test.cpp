// Many slow clients from many addresses: a request's line and headers have a deadline however
// they trickle in, the server holds as many connections as its descriptors allow, and when
// they run short it closes the ones that waited longest, so honest clients are served.
#include "connection_table.h"
#include "server_process.h"
#include "slow_clients.h"

#include <algorithm>

namespace {

using scoreserver::CloseReason;
using scoreserver::ConnectionEntry;
using scoreserver::ConnectionTable;
using scoretest::SecondsSince;
using SteadyClock = std::chrono::steady_clock;

// The table's connections on socket pairs: the test holds the other ends and sees what the
// table shut down.
class TableTest : public testing::Test {
  protected:
    ~TableTest() override {
        for (auto& [entry, peer] : open) {
            table.Remove(entry);
            ::close(peer.first);
            ::close(peer.second);
        }
    }
    ConnectionEntry* Add(bool trusted = false) {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        ConnectionEntry* entry = table.Add(ends[0], trusted ? "" : "key", trusted, now);
        open.emplace_back(entry, std::make_pair(ends[0], ends[1]));
        return entry;
    }
    // Whether the test's end of the entry's pair reads the end of the stream.
    bool ShutDown(const ConnectionEntry* entry) {
        for (auto& [each, peer] : open)
            if (each == entry) {
                char byte;
                return ::recv(peer.second, &byte, 1, MSG_DONTWAIT) == 0;
            }
        return false;
    }

    SteadyClock::time_point now = SteadyClock::now();
    ConnectionTable table{10, 2, std::chrono::seconds(5)};
    std::vector<std::pair<ConnectionEntry*, std::pair<int, int>>> open;
};

TEST_F(TableTest, HeadersPastTheirDeadlineAreClosedWhateverTrickles) {
    ConnectionEntry* fresh = Add();
    ConnectionEntry* slow = Add();
    ConnectionEntry* answered = Add();
    ConnectionEntry* proxy = Add(true);
    now += std::chrono::seconds(3);
    fresh->Waiting(now); // a reply went out: its next request has a deadline of its own
    answered->Busy();    // its headers are in: a worker answers it, however long that takes
    now += std::chrono::milliseconds(2500);
    auto counts = table.Sweep(now);
    EXPECT_EQ(counts.pastDeadline, 2u);
    EXPECT_EQ(counts.open, 2u);
    EXPECT_EQ(slow->ClosedFor(), CloseReason::HeaderDeadline);
    EXPECT_EQ(proxy->ClosedFor(), CloseReason::HeaderDeadline) << "a proxy's have one too";
    EXPECT_TRUE(ShutDown(slow));
    EXPECT_FALSE(ShutDown(fresh));
    EXPECT_FALSE(ShutDown(answered));
    // Swept again, a connection already closing is not counted twice.
    EXPECT_EQ(table.Sweep(now).pastDeadline, 0u);
}

TEST_F(TableTest, WhenConnectionsRunShortTheLongestWaitingGoFirst) {
    // At most 10, 2 kept free: past 8 the oldest waiting are closed, down to 6, so that
    // new clients come in while the next sweep is yet to run.
    std::vector<ConnectionEntry*> entries;
    for (int i = 0; i < 10; ++i) {
        entries.push_back(Add(i == 0));
        now += std::chrono::milliseconds(100);
    }
    entries[1]->Busy(); // the oldest but the proxy's: being answered
    EXPECT_TRUE(table.Crowded());
    auto counts = table.Sweep(now);
    EXPECT_EQ(counts.madeRoom, 4u);
    EXPECT_EQ(counts.open, 6u);
    EXPECT_FALSE(table.Crowded());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(entries[i]->ClosedFor() == CloseReason::MakeRoom, i >= 2 && i <= 5) << i;
    EXPECT_TRUE(ShutDown(entries[2]));
    EXPECT_FALSE(ShutDown(entries[0]));
}

// The p50 and p99 of honest requests' times, and how many failed.
struct HonestFigures {
    double p50 = 0, p99 = 0;
    int requests = 0, failures = 0;
};

// Honest players on fresh connections, checks and pages in turn, for `seconds`.
HonestFigures Honest(int port, int players, double seconds) {
    std::vector<std::vector<double>> times(static_cast<std::size_t>(players));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
    for (int player = 0; player < players; ++player)
        threads.emplace_back([&, player] {
            for (int i = 0; SteadyClock::now() < end; ++i) {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(10);
                client.set_read_timeout(10);
                auto start = SteadyClock::now();
                auto reply = client.Get(i % 2 ? "/cgi/version.pl?prg=Korvanta&show&type=0"
                                              : "/cgi/version.pl?version&prg=Korvanta");
                times[static_cast<std::size_t>(player)].push_back(SecondsSince(start));
                if (!reply || reply->status != 200) ++failures;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    for (auto& thread : threads) thread.join();
    HonestFigures figures;
    std::vector<double> all;
    for (const auto& mine : times) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    figures.requests = static_cast<int>(all.size());
    figures.failures = failures.load();
    if (!all.empty()) {
        figures.p50 = all[all.size() / 2];
        figures.p99 = all[all.size() * 99 / 100];
    }
    return figures;
}

long Counter(const std::string& metrics, const std::string& reason) {
    std::string line = "korvanta_connections_closed_total{reason=\"" + reason + "\"} ";
    auto at = metrics.find(line);
    return at == std::string::npos ? 0 : std::atol(metrics.c_str() + at + line.size());
}

// What honest players' p99 must stay under; the sanitizers slow the server several times.
#ifdef KORVANTA_SANITIZED
constexpr double kHonestP99 = 1.0;
#else
constexpr double kHonestP99 = 0.1;
#endif

struct CrowdFigures {
    HonestFigures honest;
    int slowOpen = 0;
    long slowCut = 0;
    std::string metrics;
};

// `slowCount` slowloris connections, 25 from each loopback address, against the real process
// started with `extra` and a low soft descriptor limit that it raises itself; then honest
// players for `seconds`.
CrowdFigures Crowd(int slowCount, std::vector<std::string> extra, double seconds) {
    CrowdFigures figures;
    rlim_t descriptors = scoretest::RaiseOwnDescriptorLimit();
    scoretest::TempFolder folder;
    const std::string hard = std::to_string(std::min<rlim_t>(descriptors, 65536));
    for (const char* arg :
         {"--header-timeout", "3", "--checks-per-minute", "1000000", "--check-quota", "1000000"})
        extra.push_back(arg);
    scoretest::ServerProcess server(folder.File("scores.sqlite"), extra, folder.File("server.log"),
                                    {"prlimit", "--nofile=1024:" + hard, "--"});
    if (!server.Ready()) return figures;
    EXPECT_NE(server.Log().find("(" + hard + " descriptors allowed)"), std::string::npos)
        << server.Log();
    auto start = SteadyClock::now();
    scoretest::SlowClients slow(server.Port(), slowCount, 25);
    while (slow.Connected() < slowCount && SecondsSince(start) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    figures.slowOpen = slow.Connected();
    figures.honest = Honest(server.Port(), 4, seconds);
    figures.slowCut = slow.Closed();
    figures.metrics = server.Fetch("/metrics")->body;
    std::printf("%d slow connections open; honest: %d requests, p50 %.2f ms, p99 %.2f ms, %d "
                "failed; the server cut %ld slow connections\n",
                figures.slowOpen, figures.honest.requests, figures.honest.p50 * 1000,
                figures.honest.p99 * 1000, figures.honest.failures, figures.slowCut);
    return figures;
}

// As many as 10,000 fit in the connections the descriptor limit allows: past the header
// deadline (3 s here) they are cut and come back, over and over, while honest players check
// and read pages on fresh connections.
TEST(CrowdTest, HonestPlayersAreServedAtTenThousandSlowConnections) {
    constexpr int kSlow = 10000;
    if (scoretest::RaiseOwnDescriptorLimit() < kSlow + 1000)
        GTEST_SKIP() << "this machine allows fewer than " << kSlow + 1000
                     << " descriptors a process";
    CrowdFigures crowd = Crowd(kSlow, {}, 8);
    EXPECT_GE(crowd.slowOpen, kSlow * 95 / 100);
    EXPECT_GT(crowd.honest.requests, 200);
    EXPECT_EQ(crowd.honest.failures, 0);
    EXPECT_LT(crowd.honest.p99, kHonestP99);
    EXPECT_GE(crowd.slowCut, kSlow) << "every slow connection was cut by its deadline";
    EXPECT_GE(Counter(crowd.metrics, "header deadline"), kSlow) << crowd.metrics;
}

// More slow connections than the server may hold, each opened again the moment it is closed:
// the server closes the longest waiting to let new clients in, and no honest request fails
// (before, every one timed out). They wait in the kernel's queue of connections not yet
// taken, which the slow clients keep full: p99 0.1 to 0.5 s on the test machine, so the
// bound is loose.
TEST(CrowdTest, WhenConnectionsRunShortTheWaitingLongestAreClosed) {
    if (scoretest::RaiseOwnDescriptorLimit() < 4000)
        GTEST_SKIP() << "this machine allows fewer than 4000 descriptors a process";
    CrowdFigures crowd = Crowd(2000, {"--max-connections", "1000"}, 5);
    EXPECT_GT(crowd.honest.requests, 50);
    EXPECT_EQ(crowd.honest.failures, 0);
    EXPECT_LT(crowd.honest.p99, 5.0);
    EXPECT_GE(Counter(crowd.metrics, "make room"), 1000) << crowd.metrics;
}

} // namespace
