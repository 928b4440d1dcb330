// The score server's reading of a request: the request target as a client sends it, split
// and decoded by the server's own reader, through its limits and the whole service (the
// quick answers, check, game numbers, submission decoder and its player's proof, world page
// and player pages, run uploads and downloads) on a real
// SQLite store. Every
// answer is one the service can give: a refusal is "ERR|" and a known status.
#include "http_limits.h"
#include "page.h"
#include "query.h"
#include "service.h"
#include "sqlite_storage.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

struct Server {
    Server() {
        // In memory where the system has it: the store syncs every check it issues.
        const std::filesystem::path shm = "/dev/shm";
        folder =
            (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
            ("korvanta_fuzz_scores_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        storage = scoreserver::OpenSqliteStorage((folder / "scores.db").string(), {});
        scoreserver::ServiceSettings settings;
        // Every input arrives well after the last, so checks expire and rate windows end
        // and the store stays small however long the run.
        settings.clock = [this] { return now; };
        settings.signingKey = std::make_shared<const scoreserver::SigningKey>(
            scoreserver::SigningKey::FromSeed(std::string(32, 'k')));
        service = std::make_unique<scoreserver::ScoreService>(*storage, settings);
    }
    ~Server() {
        service.reset();
        storage.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<scoreserver::Storage> storage;
    std::unique_ptr<scoreserver::ScoreService> service;
    std::int64_t now = 1'700'000'000;
};

bool KnownStatus(int status) {
    for (int s : {200, 400, 403, 404, 409, 413, 414, 429, 431, 503})
        if (status == s) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    server.now += 3600;

    const std::string target(reinterpret_cast<const char*>(data), size);
    if (auto refused = scoreserver::RefuseOverLimits(scoreserver::HttpLimits{}, target.size(), 0)) {
        if (!KnownStatus(refused->status) || !refused->body.starts_with("ERR|")) std::abort();
        return 0;
    }
    const scoreserver::Target parsed = scoreserver::ParseTarget(target);
    if (scoreserver::RecordingId(parsed.path)) {
        auto reply = server.service->Recording(parsed.path);
        if (reply.status != 404 || reply.body != "ERR|not found") std::abort();
        return 0;
    }
    if (parsed.path != "/cgi/version.pl") return 0;
    auto check = [](const scoreserver::Reply& reply) {
        if (!KnownStatus(reply.status)) std::abort();
        if (reply.status != 200 && !reply.body.starts_with("ERR|")) std::abort();
        // The store failed: never for a well-formed store.
        if (reply.status == 503) std::abort();
    };
    const scoreserver::IpAddress client = *scoreserver::ParseIp("127.0.0.1");
    if (auto quick = server.service->Quick(parsed.query, client)) check(*quick);
    check(server.service->Handle(parsed.query, client));
    // The same bytes as a run recording sent with that query: no check value the fuzzer
    // makes up ties it to a result, so it is never kept.
    auto upload = server.service->Upload(parsed.query, target, client);
    check(upload);
    if (upload.status == 200) std::abort();
    return 0;
}
