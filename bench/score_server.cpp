// Load on the loopback address: N keep-alive clients against a bare cpp-httplib handler
// that answers "OK", against world-page views, and against check+submit pairs on SQLite.
// Every loop is bounded: a fixed batch per client per iteration, and the benchmark's time.
#include "http_server.h"
#include "scores/codec.h"
#include "service.h"
#include "storage.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kBatchPerClient = 25;
constexpr int kWorkers = 16;

// Runs one batch: every client on its own thread and its own keep-alive connection.
void RunClients(int port, const std::function<bool(httplib::Client&)>& operation,
                std::atomic<std::int64_t>& failures) {
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (int i = 0; i < kBatchPerClient; ++i)
                if (!operation(client)) ++failures;
        });
    for (auto& client : clients) client.join();
}

class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/korvanta-bench-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The score service as korvanta-scores runs it, with the log formatted and dropped.
class LoadedService {
  public:
    LoadedService()
        : storage(scoreserver::OpenStorage(folder.File("scores.sqlite"), kWorkers)),
          service(*storage, Settings()), server(service, Limits(), [](const std::string& line) {
              benchmark::DoNotOptimize(line);
          }) {
        port = server.Bind("127.0.0.1", 0);
        thread = std::thread([this] { server.Run(); });
    }
    ~LoadedService() {
        server.Stop();
        thread.join();
    }
    static scoreserver::ServiceSettings Settings() {
        scoreserver::ServiceSettings settings;
        // Every client here is 127.0.0.1.
        settings.submissions.perWindow = 1'000'000'000;
        settings.checks.perWindow = 1'000'000'000;
        return settings;
    }
    static scoreserver::HttpLimits Limits() {
        scoreserver::HttpLimits limits;
        limits.workers = kWorkers;
        return limits;
    }

    TempFolder folder;
    std::unique_ptr<scoreserver::Storage> storage;
    scoreserver::ScoreService service;
    scoreserver::HttpServer server;
    int port = 0;
    std::thread thread;
};

void Finish(benchmark::State& state, std::int64_t items, std::int64_t failures) {
    state.SetItemsProcessed(items);
    state.counters["clients"] = kClients;
    if (failures > 0) state.SkipWithError("requests failed");
}

void Bare(benchmark::State& state) {
    httplib::Server server;
    scoreserver::ApplyLimits(server, LoadedService::Limits());
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("OK", "text/plain");
    });
    int port = scoreserver::BindWide(server, "127.0.0.1", 0);
    std::thread thread([&] { server.listen_after_bind(); });
    std::atomic<std::int64_t> failures{0};
    for (auto _ : state)
        RunClients(
            port,
            [](httplib::Client& client) {
                auto reply = client.Get("/");
                return reply && reply->body == "OK";
            },
            failures);
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    thread.join();
    Finish(state, state.iterations() * kClients * kBatchPerClient, failures);
}

void Page(benchmark::State& state) {
    LoadedService live;
    // A full page: more results than the hundred it shows.
    for (int i = 0; i < 150; ++i) {
        std::string p = "seed" + std::to_string(i);
        live.storage->IssueCheck(p, 1000 + i, 0);
        live.storage->SpendCheckAndStore(p, 0,
                                         {"Player" + std::to_string(i), "Peru", i * 37, 1000 + i});
    }
    std::atomic<std::int64_t> failures{0};
    for (auto _ : state)
        RunClients(
            live.port,
            [](httplib::Client& client) {
                auto reply = client.Get("/cgi/version.pl?prg=Korvanta&show&type=0");
                return reply && reply->status == 200 && reply->body.size() > 5000;
            },
            failures);
    Finish(state, state.iterations() * kClients * kBatchPerClient, failures);
}

void CheckSubmit(benchmark::State& state) {
    LoadedService live;
    std::atomic<std::int64_t> failures{0}, accepted{0};
    for (auto _ : state)
        RunClients(
            live.port,
            [&](httplib::Client& client) {
                auto check = client.Get("/cgi/version.pl?version&prg=Korvanta");
                if (!check || check->status != 200) return false;
                std::string rest = check->body, p;
                for (int i = 0; i < 5 && rest.find('|') != std::string::npos; ++i) {
                    p = rest.substr(0, rest.find('|'));
                    rest = rest.substr(rest.find('|') + 1);
                }
                std::string inf =
                    scores::EncodeText(scores::SubmissionText("Bench", 1234, p, "Peru"));
                auto reply = client.Get(("/cgi/version.pl?hs&prg=Korvanta&inf=" + inf).c_str());
                if (!reply || reply->body != "OK") return false;
                ++accepted;
                return true;
            },
            failures);
    // Nothing lost and nothing extra: the table holds exactly the accepted results.
    std::int64_t stored = live.storage->ResultCount();
    state.counters["accepted"] = static_cast<double>(accepted);
    state.counters["stored"] = static_cast<double>(stored);
    Finish(state, state.iterations() * kClients * kBatchPerClient, failures);
    if (stored != accepted) state.SkipWithError("the table does not hold the accepted results");
}

BENCHMARK(Bare)
    ->Name("ScoreServer/Bare")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(Page)
    ->Name("ScoreServer/Page")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(CheckSubmit)
    ->Name("ScoreServer/CheckSubmit")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
