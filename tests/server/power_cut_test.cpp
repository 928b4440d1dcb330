// A power cut while batches of submissions are in flight, modelled by SIGKILL of the service
// and, on PostgreSQL, an immediate stop (SIGQUIT) of a cluster with its flushes on, at the same
// moment, and a start again: every submission the service acknowledged is in the database
// afterwards.
#include "own_postgres.h"
#include "scores/codec.h"
#include "server_fixture.h"
#include "server_process.h"

#include <atomic>
#include <mutex>
#include <set>

namespace {

using scoretest::Backend;
using namespace std::chrono_literals;

class PowerCutTest : public scoretest::ByDatabase {};

TEST_P(PowerCutTest, NoAcknowledgedResultIsLost) {
    scoretest::TempFolder folder;
    std::unique_ptr<scoretest::OwnPostgres> postgres;
    std::string db = folder.File("scores.sqlite");
    if (GetParam() == Backend::Postgres) {
        postgres = std::make_unique<scoretest::OwnPostgres>();
        ASSERT_TRUE(postgres->Started()) << postgres->Log();
        db = postgres->Url();
    }
    const std::vector<std::string> options = {
        "--rate-limit", "1000000", "--checks-per-minute", "1000000", "--check-quota", "1000000",
        "--workers",    "64",      "--verify-workers",    "0"};
    auto server = std::make_unique<scoretest::ServerProcess>(db, options, folder.File("first.log"));
    ASSERT_TRUE(server->Ready());

    // Each client a player of its own, its scores its own too: a result is known by both.
    constexpr int kClients = 32;
    std::mutex mutex;
    std::set<std::pair<std::string, std::int64_t>> acknowledged;
    std::atomic<bool> cut{false};
    std::atomic<int> cutShort{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server->Port());
            client.set_keep_alive(true);
            client.set_read_timeout(5);
            const std::string name =
                "Cut" + std::string(1, char('a' + c / 26)) + char('a' + c % 26);
            for (std::int64_t i = 0; !cut; ++i) {
                auto check = client.Get("/cgi/version.pl?version&prg=Korvanta");
                if (!check || check->status != 200) continue;
                std::int64_t score = c * 1'000'000 + i;
                std::string inf = scores::EncodeText(scores::SubmissionText(
                    name, static_cast<int>(score), scoretest::CheckValueOf(check->body), "Peru"));
                auto reply = client.Get(("/cgi/version.pl?hs&prg=Korvanta&inf=" + inf).c_str());
                // Cut short: no answer, or the database gone under it.
                if (!reply || reply->status == 503) {
                    ++cutShort;
                    continue;
                }
                if (reply->body.substr(0, 2) != "OK") continue;
                std::lock_guard lock(mutex);
                acknowledged.emplace(name, score);
            }
        });
    auto acknowledgedCount = [&] {
        std::lock_guard lock(mutex);
        return acknowledged.size();
    };
    auto start = scoretest::SteadyClock::now();
    while (acknowledgedCount() < 2000 && scoretest::SecondsSince(start) < 20)
        std::this_thread::sleep_for(10ms);
    // The database and the service go down together.
    bool crashed = !postgres || postgres->Crash();
    server->Signal(SIGKILL);
    ASSERT_TRUE(crashed) << postgres->Log();
    if (postgres) {
        ASSERT_TRUE(postgres->Restart()) << postgres->Log();
        // It came back as from a power cut: from its log, not from a clean shutdown.
        EXPECT_NE(postgres->Log().find("not properly shut down"), std::string::npos)
            << postgres->Log();
    }
    std::this_thread::sleep_for(200ms);
    cut = true;
    for (auto& client : clients) client.join();
    EXPECT_GT(cutShort.load(), 0) << "the cut came while no submission was under way";
    ASSERT_GT(acknowledged.size(), 100u) << server->Log();

    // The service starts again on what the cut left, and every acknowledged result is there.
    server->Wait(5);
    server = std::make_unique<scoretest::ServerProcess>(db, options, folder.File("second.log"));
    ASSERT_TRUE(server->Ready());
    scoreserver::StorageSettings reading;
    reading.connections = 1;
    reading.server = false;
    auto storage = scoreserver::OpenStorage(db, reading);
    std::set<std::pair<std::string, std::int64_t>> stored;
    for (const auto& result : storage->Latest(10'000'000))
        stored.emplace(result.name, result.score);
    std::size_t lost = 0;
    for (const auto& result : acknowledged) lost += !stored.contains(result);
    EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged";
    std::printf("%zu acknowledged, %zu stored, %d cut short\n", acknowledged.size(), stored.size(),
                cutShort.load());
}

INSTANTIATE_TEST_SUITE_P(Backends, PowerCutTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

} // namespace
