// Load on the loopback address: N keep-alive clients against a bare libmicrohttpd handler
// that answers "OK" from the event loop (the same daemon flags and limits as the service),
// against world-page and JSON views, and against check+submit pairs, on SQLite and on
// PostgreSQL (KORVANTA_TEST_PG_URL; scripts/throwaway-postgres.sh starts one, durable with
// KORVANTA_PG_DURABLE=1); the same check+submit pairs on the storage alone, without HTTP, which
// is the most the database lets through; and the runs the verifier workers verify a second.
// The argument is the number of clients. Every loop is bounded: a fixed batch per client per
// iteration, and the benchmark's time.
#include "digest.h"
#include "http_server.h"
#include "options.h"
#include "run_header.h"
#include "schema.h"
#include "scores/codec.h"
#include "server/million_rows.h"
#include "service.h"
#include "signing_key.h"
#include "storage.h"
#include "verifiers.h"
#include "world/game_origin.h"
#include "world/run_file.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <microhttpd.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kBatchPerClient = 25;

// Runs one batch: every client on its own thread and its own keep-alive connection, a
// player of its own (its address in X-Forwarded-For, from the trusted loopback proxy).
void RunClients(benchmark::State& state, int port,
                const std::function<bool(httplib::Client&, int)>& operation,
                std::atomic<std::int64_t>& failures) {
    std::vector<std::thread> clients;
    for (int c = 0; c < state.range(0); ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_default_headers(
                {{"X-Forwarded-For",
                  "198.18." + std::to_string(c / 250) + "." + std::to_string(c % 250 + 1)}});
            for (int i = 0; i < kBatchPerClient; ++i)
                if (!operation(client, c)) ++failures;
        });
    for (auto& client : clients) client.join();
}

// Client c's name: each client is a player of its own, as players are (a name is letters).
std::string PlayerName(int c) {
    return "Bench" + std::string(1, static_cast<char>('a' + c / 26 % 26)) +
           static_cast<char>('a' + c % 26);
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

scoreserver::HttpLimits Limits() {
    scoreserver::HttpLimits limits;
    // The service's own defaults, as korvanta-scores runs.
    limits.workers = scoreserver::Options().workers;
    limits.trustedProxies = {*scoreserver::ParseCidr("127.0.0.1/32")};
    return limits;
}

// Whether the PostgreSQL database holds the million rows of AtAMillionRows.
bool postgresFilled = false;

// The database of a run: a SQLite file in a fresh folder, or the PostgreSQL database emptied.
std::string Database(bool postgres, const TempFolder& folder) {
    if (!postgres) return folder.File("scores.sqlite");
    const char* url = std::getenv("KORVANTA_TEST_PG_URL");
    if (!url || !*url) return "";
    postgresFilled = false;
    PGconn* conn = PQconnectdb(url);
    PQclear(
        PQexec(conn, (std::string("DROP TABLE IF EXISTS ") + scoreserver::kSchemaTables).c_str()));
    PQfinish(conn);
    return url;
}

// The score service as korvanta-scores runs it, with the log formatted and dropped.
class LoadedService {
  public:
    explicit LoadedService(const std::string& db, bool fullSync = true, int writers = 0)
        : storage(scoreserver::OpenStorage(db, StorageSettings(fullSync, writers))),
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
    // `writers` 0: the service's default.
    static scoreserver::StorageSettings StorageSettings(bool fullSync, int writers = 0) {
        scoreserver::StorageSettings settings;
        const scoreserver::Options defaults;
        settings.connections = scoreserver::DatabaseConnections(defaults);
        settings.writers = writers > 0 ? writers : defaults.dbWriters;
        settings.fullSync = fullSync;
        return settings;
    }
    static scoreserver::ServiceSettings Settings() {
        scoreserver::ServiceSettings settings;
        // Every client here is 127.0.0.1.
        settings.submissions.perWindow = 1'000'000'000;
        settings.checks.perWindow = 1'000'000'000;
        settings.checkNetworkQuota = 1'000'000'000;
        settings.signingKey =
            std::make_shared<const scoreserver::SigningKey>(scoreserver::SigningKey::Generate());
        return settings;
    }

    std::unique_ptr<scoreserver::Storage> storage;
    scoreserver::ScoreService service;
    scoreserver::HttpServer server;
    int port = 0;
    std::thread thread;
};

void Finish(benchmark::State& state, std::int64_t failures) {
    state.SetItemsProcessed(state.iterations() * state.range(0) * kBatchPerClient);
    state.counters["clients"] = static_cast<double>(state.range(0));
    if (failures > 0) state.SkipWithError("requests failed");
}

MHD_Result BareOk(void*, MHD_Connection* connection, const char*, const char*, const char*,
                  const char*, size_t*, void** context) {
    // As the service does: the reply is queued on the call after the first.
    if (!*context) {
        *context = connection;
        return MHD_YES;
    }
    static const char kOk[] = "OK";
    MHD_Response* response =
        MHD_create_response_from_buffer(2, const_cast<char*>(kOk), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

void Bare(benchmark::State& state) {
    auto limits = Limits();
    auto [fd, port] = scoreserver::ListenOn("127.0.0.1", 0);
    MHD_Daemon* daemon = MHD_start_daemon(
        scoreserver::DaemonFlags(), 0, nullptr, nullptr, &BareOk, nullptr, MHD_OPTION_LISTEN_SOCKET,
        fd, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(limits.eventThreads),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(limits.timeoutSeconds), MHD_OPTION_END);
    std::atomic<std::int64_t> failures{0};
    for (auto _ : state)
        RunClients(
            state, port,
            [](httplib::Client& client, int) {
                auto reply = client.Get("/");
                return reply && reply->body == "OK";
            },
            failures);
    MHD_stop_daemon(daemon);
    Finish(state, failures);
}

void Fill(scoreserver::Storage& storage) {
    // A full page: more results than the hundred it shows.
    for (int i = 0; i < 150; ++i) {
        std::string p = "seed" + std::to_string(i);
        storage.IssueCheck({p, "seed", 1000 + i, 0, 1000});
        storage.SpendCheckAndStore(p, 0, {"Player" + std::to_string(i), "Peru", i * 37, 1000 + i});
    }
}

void View(benchmark::State& state, bool postgres, const char* target, size_t least) {
    TempFolder folder;
    std::string db = Database(postgres, folder);
    if (db.empty()) return state.SkipWithError("KORVANTA_TEST_PG_URL is not set");
    LoadedService live(db);
    Fill(*live.storage);
    std::atomic<std::int64_t> failures{0};
    for (auto _ : state)
        RunClients(
            state, live.port,
            [&](httplib::Client& client, int) {
                auto reply = client.Get(target);
                return reply && reply->status == 200 && reply->body.size() > least;
            },
            failures);
    Finish(state, failures);
}

// Checks alone (SQLite keeps them in memory and the event loop answers them): checks that
// are never spent pile up, which is no load PostgreSQL's table is sized for.
void Check(benchmark::State& state, bool postgres) {
    View(state, postgres, "/cgi/version.pl?version&prg=Korvanta", 40);
}

void Page(benchmark::State& state, bool postgres) {
    View(state, postgres, "/cgi/version.pl?prg=Korvanta&show&type=0", 5000);
}

void Json(benchmark::State& state, bool postgres) {
    View(state, postgres, "/cgi/version.pl?prg=Korvanta&show&type=0&format=json", 5000);
}

// `postgres` false: SQLite with every commit synced; the "normal" variant syncs only at the
// write-ahead log's checkpoints, which shows what the full sync costs. `writers` 0: the
// service's default number of PostgreSQL connections that commit batches.
void CheckSubmitOn(benchmark::State& state, bool postgres, bool fullSync, int writers = 0) {
    TempFolder folder;
    std::string db = Database(postgres, folder);
    if (db.empty()) return state.SkipWithError("KORVANTA_TEST_PG_URL is not set");
    LoadedService live(db, fullSync, writers);
    std::atomic<int> next{0};
    std::atomic<std::int64_t> failures{0}, accepted{0};
    for (auto _ : state)
        RunClients(
            state, live.port,
            [&](httplib::Client& client, int c) {
                auto check = client.Get("/cgi/version.pl?version&prg=Korvanta");
                if (!check || check->status != 200) return false;
                // The fifth field, counting "OK" as the first.
                std::string p = check->body;
                for (int field = 0; field < 4; ++field) p = p.substr(p.find('|') + 1);
                p = p.substr(0, p.find('|'));
                std::string inf = scores::EncodeText(scores::SubmissionText(
                    PlayerName(c), (next.fetch_add(1) * 7919) % 1'000'003, p, "Peru"));
                auto reply = client.Get(("/cgi/version.pl?hs&prg=Korvanta&inf=" + inf).c_str());
                if (!reply || reply->body.substr(0, 2) != "OK") return false;
                ++accepted;
                return true;
            },
            failures);
    // Nothing lost and nothing extra: the table holds exactly the accepted results.
    std::int64_t stored = live.storage->ResultCount();
    state.counters["accepted"] = static_cast<double>(accepted);
    state.counters["writers"] =
        static_cast<double>(LoadedService::StorageSettings(fullSync, writers).writers);
    state.counters["stored"] = static_cast<double>(stored);
    Finish(state, failures);
    if (stored != accepted) state.SkipWithError("the table does not hold the accepted results");
}

// The pairs of CheckSubmitOn straight on the storage, each client a thread: what the database
// itself lets through, the bound of the pairs over HTTP.
void StoreAloneWith(benchmark::State& state, bool postgres, int writers) {
    TempFolder folder;
    std::string db = Database(postgres, folder);
    if (db.empty()) return state.SkipWithError("KORVANTA_TEST_PG_URL is not set");
    auto storage = scoreserver::OpenStorage(db, LoadedService::StorageSettings(true, writers));
    const scoreserver::RankWanted wanted{scoreserver::ServiceSettings().rankWithin, false};
    std::atomic<int> next{0};
    std::atomic<std::int64_t> failures{0};
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int c = 0; c < state.range(0); ++c)
            clients.emplace_back([&, c] {
                for (int i = 0; i < kBatchPerClient; ++i) {
                    int n = next.fetch_add(1);
                    std::string p = "alone" + std::to_string(n);
                    std::string network = "198.18.0." + std::to_string(c + 1);
                    if (!storage->IssueCheck({p, network, 1000, 0, 1'000'000'000})) ++failures;
                    auto spent = storage->SpendCheckAndStore(
                        p, 0, {PlayerName(c), "Peru", (n * 7919) % 1'000'003, 1000}, wanted);
                    if (!spent.stored) ++failures;
                }
            });
        for (auto& client : clients) client.join();
    }
    state.counters["writers"] =
        static_cast<double>(LoadedService::StorageSettings(true, writers).writers);
    Finish(state, failures);
    if (storage->ResultCount() != next) state.SkipWithError("results are missing");
}

void StoreAlone(benchmark::State& state, bool postgres) {
    StoreAloneWith(state, postgres, 0);
}

void CheckSubmit(benchmark::State& state, bool postgres) {
    CheckSubmitOn(state, postgres, true);
}
void CheckSubmitNormalSync(benchmark::State& state, bool) {
    CheckSubmitOn(state, false, false);
}

// ---- At a million rows (tests/server/million_rows.h), straight on the storage: the rank of a
// new result with the best score and with the worst, against the page of each player's best
// (the world page's table) and of every result. Filled once for the cases one after another.
enum class MillionRowsCase { RankOfTheBest, RankOfTheWorst, PageOfBests, PageOfAll };

std::unique_ptr<scoreserver::Storage> MillionRows(bool postgres, std::string* error) {
    static TempFolder folder;
    static bool sqliteFilled = false;
    bool& filled = postgres ? postgresFilled : sqliteFilled;
    const char* url = std::getenv("KORVANTA_TEST_PG_URL");
    std::string db = !postgres ? folder.File("million.sqlite")
                     : filled  ? std::string(url)
                               : Database(true, folder);
    if (db.empty()) {
        *error = "KORVANTA_TEST_PG_URL is not set";
        return nullptr;
    }
    if (!filled) {
        *error = scoretest::FillMillionRows(db);
        if (!error->empty()) return nullptr;
        filled = true;
    }
    return scoreserver::OpenStorage(db, LoadedService::StorageSettings(true));
}

void AtAMillionRows(benchmark::State& state, bool postgres, MillionRowsCase what) {
    std::string error;
    auto storage = MillionRows(postgres, &error);
    if (!storage) return state.SkipWithError(error.c_str());
    const int most = scoreserver::ServiceSettings().rankWithin;
    // A new player's result, stored after every other.
    scoreserver::StoredResult result{"Newcomer", "Peru", 5'000'000, 1'800'000'000, 5'000'000};
    result.pk = std::string(64, 'e');
    if (what == MillionRowsCase::RankOfTheWorst) result.score = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        switch (what) {
        case MillionRowsCase::RankOfTheBest:
        case MillionRowsCase::RankOfTheWorst:
            found += storage->Rank(result, most).value_or(0);
            break;
        case MillionRowsCase::PageOfBests:
        case MillionRowsCase::PageOfAll:
            found +=
                static_cast<std::int64_t>(storage
                                              ->Best({scoreserver::Period::All, 0, "", 100, false,
                                                      what == MillionRowsCase::PageOfBests})
                                              .size());
            break;
        }
    }
    // The best is first, the worst beyond the places told, a page is full.
    std::int64_t expected = what == MillionRowsCase::RankOfTheBest    ? 1
                            : what == MillionRowsCase::RankOfTheWorst ? 0
                                                                      : 100;
    if (found != expected * state.iterations()) state.SkipWithError("a wrong answer");
    state.SetItemsProcessed(state.iterations());
}

// ---- Verified throughput: runs the real game played, each a player's game on a number of
// its own, replayed by the real korvanta-verify in the service's own verifier workers (child
// processes with their limits), straight from the queue, and verified again (as the
// operator's reverify does) in every further iteration. Counters: runs a second, and runs a
// second per core (CPU seconds of the verifiers and of the service together), for short
// games (about 30 s of play, where starting the verifier costs most) and for ten-minute
// games on a busy level.

// Runs a program to its end, its output into `output`; its exit status.
int Spawn(const std::vector<std::string>& args, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct GameRun {
    std::string recording;
    std::int64_t score = -1;
    scoreserver::StoredResult result; // as the service stores it, its player's fields filled in
};

// A game played by keys to its end (Esc, Enter), its recording and the score it claims.
GameRun Played(std::uint32_t seed, const std::string& keys, int frames) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("save") + "/data");
    std::ofstream(folder.File("keys")) << keys;
    Spawn({KORVANTA_GAME_PATH, "--headless", "--start", "--seed", std::to_string(seed), "--replay",
           folder.File("keys"), "--frames", std::to_string(frames), "--save-dir",
           folder.File("save")},
          folder.File("game.log"));
    GameRun run;
    std::string file = folder.File("save") + "/data/last.krun";
    run.recording = Slurp(file);
    Spawn({KORVANTA_VERIFY_PATH, file}, folder.File("verdict"));
    std::string verdict = Slurp(folder.File("verdict"));
    auto at = verdict.find("\"claimed_score\":");
    if (at != std::string::npos) run.score = std::atoll(verdict.c_str() + at + 16);
    return run;
}

// The game of player `who` on a number the service signed long ago (docs/players.md): played
// on the seed the number gives, the number in its recording. A number whose game does not
// end as the keys mean (the hero dying as they leave) gives way to the player's next.
GameRun PlayersGame(int who, const std::string& keys, int frames) {
    static const auto service = scoreserver::SigningKey::FromSeed(std::string(32, 's'));
    const auto player = scoreserver::SigningKey::FromSeed(
        (std::to_string(who) + std::string(32, 'p')).substr(0, 32));
    constexpr std::uint64_t kIssued = 1'700'000'000;
    for (std::uint64_t game = 1; game < 10; ++game) {
        GameOrigin origin;
        origin.origin = RunOrigin::Issued;
        std::copy(player.PublicKey().begin(), player.PublicKey().end(), origin.player.begin());
        origin.number.number = game;
        origin.number.issued = kIssued;
        const std::string signature =
            service.Sign(scoreserver::GameNumberMessage(player.PublicKey(), game, kIssued));
        std::copy(signature.begin(), signature.end(), origin.number.service.begin());
        GameRun run = Played(GameSeedOf(origin.player, origin.number), keys, frames);
        const auto& bytes = run.recording;
        RunFileRead read =
            DecodeRunFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        if (!read.run || read.run->seed != GameSeedOf(origin.player, origin.number)) continue;
        read.run->origin = origin;
        auto encoded = EncodeRunFile(*read.run);
        run.recording.assign(encoded.begin(), encoded.end());
        // A name is its key's: each player sends under one of its own.
        run.result = {"Bench" + std::to_string(who), "Peru", run.score,
                      static_cast<std::int64_t>(kIssued) + 86400};
        run.result.origin = scoreserver::Origin::Issued;
        run.result.pk = scoreserver::Hex(player.PublicKey());
        run.result.game = static_cast<std::int64_t>(game);
        run.result.issued = static_cast<std::int64_t>(kIssued);
        run.result.gameSignature = scoreserver::Hex(signature);
        run.result.digest = scoreserver::Sha256Hex(run.recording);
        return run;
    }
    return {};
}

// Eight short games: walking and jumping for about half a minute, then leaving.
const std::vector<GameRun>& ShortGames() {
    static const std::vector<GameRun> games = [] {
        std::string keys = "5 down 29\n";
        int f = 10;
        for (int i = 0; i < 60; ++i, f += 34)
            keys += std::to_string(f) + " down 205\n" + std::to_string(f + 25) + " up 205\n" +
                    std::to_string(f + 26) + " down 200\n" + std::to_string(f + 30) + " up 200\n";
        // "Exit To Menu?" opens on NO: Left onto YES, then Enter.
        keys += std::to_string(f) + " down 1\n" + std::to_string(f + 1) + " up 1\n" +
                std::to_string(f + 3) + " down 203\n" + std::to_string(f + 4) + " up 203\n" +
                std::to_string(f + 5) + " down 28\n" + std::to_string(f + 6) + " up 28\n";
        std::vector<GameRun> made;
        for (int who = 0; who < 64; ++who) made.push_back(PlayersGame(who, keys, 2400));
        return made;
    }();
    return games;
}

// Two ten-minute games on the busiest first levels, the hero standing and firing.
const std::vector<GameRun>& LongGames() {
    static const std::vector<GameRun> games = [] {
        constexpr int kFrames = 40000;
        std::string keys = "5 down 29\n" + std::to_string(kFrames - 20) + " up 29\n" +
                           std::to_string(kFrames - 15) + " down 1\n" +
                           std::to_string(kFrames - 14) + " up 1\n" + std::to_string(kFrames - 12) +
                           " down 203\n" + std::to_string(kFrames - 11) + " up 203\n" +
                           std::to_string(kFrames - 10) + " down 28\n" +
                           std::to_string(kFrames - 9) + " up 28\n";
        std::vector<GameRun> made;
        for (int who = 100; who < 108; ++who) made.push_back(PlayersGame(who, keys, kFrames));
        return made;
    }();
    return games;
}

double CpuSeconds(int who) {
    rusage used{};
    getrusage(who, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

void Verify(benchmark::State& state, bool postgres, const std::vector<GameRun>& games) {
    for (const auto& game : games)
        if (game.recording.empty() || game.score < 0)
            return state.SkipWithError("the game made no recording");
    TempFolder folder;
    std::string db = Database(postgres, folder);
    if (db.empty()) return state.SkipWithError("KORVANTA_TEST_PG_URL is not set");
    auto storage = scoreserver::OpenStorage(db, LoadedService::StorageSettings(true));
    scoreserver::VerifierSettings settings;
    settings.program = KORVANTA_VERIFY_PATH;
    settings.workers = static_cast<int>(state.range(0));
    settings.poll = std::chrono::milliseconds(20);
    scoreserver::SandboxSettings sandbox;
    sandbox.program = settings.program;
    sandbox.readOnly = scoreserver::VerifierDataFolders(settings.program);
    sandbox.slots = settings.workers;
    settings.sandbox = scoreserver::Sandbox::Prepare(sandbox);
    scoreserver::Metrics metrics;
    std::int64_t next = 0, verified = 0;
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < games.size(); ++i) {
        std::string p = "bench" + std::to_string(i);
        storage->IssueCheck({p, "bench", 1000, 0, 1'000'000'000});
        auto stored = storage->SpendCheckAndStore(p, 0, games[i].result);
        if (!stored.stored) return state.SkipWithError("a result was not stored");
        ids.push_back(*stored.stored);
        scoreserver::RunUpload upload{p, games[i].recording, games[i].result.at, 0};
        upload.frames = scoreserver::RecordingFrames(games[i].recording).value_or(0);
        if (storage->StoreRun(upload) != scoreserver::UploadOutcome::Stored)
            return state.SkipWithError("a recording was not taken");
    }
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (next > 0)
            for (std::int64_t id : ids) storage->Requeue(id, games[0].result.at);
        next += static_cast<std::int64_t>(games.size());
        double before = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
        state.ResumeTiming();
        {
            scoreserver::Verifiers verifiers(*storage, settings, metrics,
                                             [](const std::string&) {});
            verifiers.Wake();
            while (storage->QueueLength() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.PauseTiming();
        cpu += CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - before;
        state.ResumeTiming();
    }
    for (const auto& run : storage->LatestRuns(static_cast<int>(games.size())))
        if (run.state == scoreserver::CheckState::Verified) verified += run.verifications;
    state.SetItemsProcessed(next);
    state.counters["workers"] = static_cast<double>(settings.workers);
    state.counters["runs_per_core_second"] = static_cast<double>(next) / std::max(cpu, 1e-9);
    state.counters["cpu_ms_per_run"] =
        cpu * 1000 / static_cast<double>(std::max<std::int64_t>(next, 1));
    if (verified != next) state.SkipWithError("not every run was verified");
}

// Eight clients; the writes also with 64, where a group commit gathers more.
void Register(const char* name, void (*run)(benchmark::State&, bool), bool postgres,
              bool writes = false) {
    auto* bench =
        benchmark::RegisterBenchmark(name, [=](benchmark::State& state) { run(state, postgres); });
    bench->Arg(8);
    if (writes) bench->Arg(64);
    bench->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("ScoreServer/Bare", Bare)
        ->Arg(8)
        ->Arg(64)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    Register("ScoreServer/Sqlite/Page", Page, false);
    Register("ScoreServer/Sqlite/Json", Json, false);
    Register("ScoreServer/Sqlite/Check", Check, false);
    Register("ScoreServer/Sqlite/CheckSubmit", CheckSubmit, false, true);
    Register("ScoreServer/SqliteNormalSync/CheckSubmit", CheckSubmitNormalSync, false, true);
    Register("ScoreServer/Sqlite/StoreAlone", StoreAlone, false, true);
    Register("ScoreServer/Postgres/Page", Page, true);
    Register("ScoreServer/Postgres/Json", Json, true);
    Register("ScoreServer/Postgres/CheckSubmit", CheckSubmit, true, true);
    Register("ScoreServer/Postgres/StoreAlone", StoreAlone, true, true);
    // The writers PostgreSQL rewards: clients, then writers (SQLite has one writer only).
    for (auto [name, run] :
         {std::pair{"ScoreServer/Postgres/CheckSubmitByWriters",
                    +[](benchmark::State& state) {
                        CheckSubmitOn(state, true, true, static_cast<int>(state.range(1)));
                    }},
          std::pair{"ScoreServer/Postgres/StoreAloneByWriters", +[](benchmark::State& state) {
                        StoreAloneWith(state, true, static_cast<int>(state.range(1)));
                    }}})
        benchmark::RegisterBenchmark(name, run)
            ->ArgsProduct({{8, 64}, {1, 2, 4, 8}})
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    for (bool postgres : {false, true})
        for (auto [name, what] : {std::pair{"RankOfTheBest", MillionRowsCase::RankOfTheBest},
                                  std::pair{"RankOfTheWorst", MillionRowsCase::RankOfTheWorst},
                                  std::pair{"PageOfBests", MillionRowsCase::PageOfBests},
                                  std::pair{"PageOfAll", MillionRowsCase::PageOfAll}})
            benchmark::RegisterBenchmark(
                ("ScoreServer/" + std::string(postgres ? "Postgres" : "Sqlite") + "/MillionRows/" +
                 name)
                    .c_str(),
                [=](benchmark::State& state) { AtAMillionRows(state, postgres, what); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.5);
    for (bool postgres : {false, true}) {
        std::string on = postgres ? "Postgres" : "Sqlite";
        benchmark::RegisterBenchmark(
            ("ScoreServer/" + on + "/VerifyShortGames").c_str(),
            [=](benchmark::State& state) { Verify(state, postgres, ShortGames()); })
            ->Arg(4)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(
            ("ScoreServer/" + on + "/VerifyTenMinuteGames").c_str(),
            [=](benchmark::State& state) { Verify(state, postgres, LongGames()); })
            ->Arg(4)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
