// korvanta-scores: the Korvanta world high-score service.
#include "http_server.h"
#include "options.h"
#include "service.h"
#include "storage.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace scoreserver;

namespace {

std::string StorageName(const std::string& db) {
    // A PostgreSQL URL may hold a password: it is never printed.
    return db.starts_with("postgres") ? "PostgreSQL" : "SQLite " + db;
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "korvanta-scores: %s\n%s", parsed.error.c_str(), UsageText().c_str());
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    // SIGINT and SIGTERM are taken by one thread that stops the server; every other thread
    // (the workers included) starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        auto storage = OpenStorage(options.db, options.workers);
        ServiceSettings settings;
        settings.maxScore = options.maxScore;
        settings.submissions.perWindow = options.submissionsPerMinute;
        ScoreService service(*storage, settings);
        HttpLimits limits;
        limits.workers = options.workers;
        HttpServer server(service, limits);
        int port = server.Bind(options.host, options.port);

        std::atomic<bool> signalled{false};
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            signalled = true;
            server.Stop();
        });
        std::fprintf(stderr, "korvanta-scores: serving http://%s%s%s:%d/cgi/version.pl on %s\n",
                     options.host.find(':') != std::string::npos ? "[" : "", options.host.c_str(),
                     options.host.find(':') != std::string::npos ? "]" : "", port,
                     StorageName(options.db).c_str());
        server.Run();
        // The loop may end on its own: wake the stopper with the signal it waits for.
        if (!signalled) kill(getpid(), SIGTERM);
        stopper.join();
        std::fputs("korvanta-scores: stopped\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvanta-scores: %s\n", error.what());
        return 1;
    }
    return 0;
}
