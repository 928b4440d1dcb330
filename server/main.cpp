// korvanta-scores: the Korvanta world high-score service, and its operator's tools.
#include "admin.h"
#include "digest.h"
#include "http_server.h"
#include "options.h"
#include "service.h"
#include "storage.h"
#include "verifiers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace scoreserver;

namespace {

std::string StorageName(const std::string& db) {
    // A PostgreSQL URL may hold a password: it is never printed.
    return db.starts_with("postgres") ? "PostgreSQL" : "SQLite " + db;
}

// Runs one operator's command and hands its result back to main as the exit code. What it throws
// is reported by main, as for Serve.
int Admin(const Options& options) {
    // Answered before the storage is opened, so this action works without a reachable database.
    if (options.admin->action == "key") return RunKeyAdmin(options.admin->argument, stdout);
    StorageSettings settings;
    settings.connections = 1;
    settings.writers = 1;
    settings.server = false;
    auto storage = OpenStorage(options.db, settings);
    return RunAdmin(*storage, *options.admin, UnixNow(), stdout);
}

// The verifiers' settings from the options, their sandbox probed; throws when no verifier can
// be run.
VerifierSettings VerifierSettingsOf(const Options& options) {
    VerifierSettings settings;
    settings.program = options.verifier.empty() ? VerifierBesideThisProgram() : options.verifier;
    // The empty test comes first because an empty path has nothing to look up, and the message
    // then shows "?" in its place.
    if (settings.program.empty() || ::access(settings.program.c_str(), X_OK) != 0)
        throw std::runtime_error("no verifier at " +
                                 (settings.program.empty() ? std::string("?") : settings.program) +
                                 " (give --verifier PATH, or --verify-workers 0 to leave the "
                                 "runs to other processes)");
    settings.workers = options.verifyWorkers;
    settings.limits.cpuSeconds = options.verifyCpuSeconds;
    // Widened before multiplying: 4096 MiB is 4294967296 bytes, which a 32-bit int cannot hold. An
    // option of 0 stays 0 and is reported below as "not limited".
    settings.limits.memoryBytes = std::uint64_t(options.verifyMemoryMiB) * 1024 * 1024;
    settings.limits.wallSeconds = options.verifyTimeSeconds;
    if (kSanitizedBuild) {
        // A sanitized verifier starts and replays several times slower.
        settings.cpuToStart *= 3;
        settings.cpuPerFrame *= 10;
    }
    // Filled only now because it copies the program and the worker count settled above: one slot
    // for each verifier.
    SandboxSettings sandbox;
    sandbox.program = settings.program;
    sandbox.readOnly = VerifierDataFolders(settings.program);
    sandbox.slots = settings.workers;
    // A sanitized build's verifier is sanitized too, and reads /proc/self/maps at start.
    sandbox.ownProc = kSanitizedBuild;
    settings.sandbox = Sandbox::Prepare(sandbox);
    // Printed after the sanitizer's scaling, so the line shows the values in force. cpuPerFrame is
    // in seconds, so 0.00002 appears as 20 us.
    std::fprintf(stderr,
                 "korvanta-scores: %d verifier(s) with %s: CPU %d s at most (%.0f s and %.0f us a "
                 "frame claimed), wall %d s at most, memory %s\n",
                 settings.workers, settings.program.c_str(), options.verifyCpuSeconds,
                 settings.cpuToStart, settings.cpuPerFrame * 1e6, options.verifyTimeSeconds,
                 options.verifyMemoryMiB
                     ? (std::to_string(options.verifyMemoryMiB) + " MiB").c_str()
                     : "not limited");
    std::fprintf(stderr, "korvanta-scores: verifier sandbox: %s\n",
                 settings.sandbox.Grant().Describe().c_str());
    return settings;
}

// An explicit option wins for either database. Otherwise only SQLite has a default, next to the
// database: scores.db gives scores.db-signing.key.
std::string SigningKeyPath(const Options& options) {
    if (!options.signingKey.empty()) return options.signingKey;
    if (options.db.starts_with("postgres"))
        throw std::runtime_error("PostgreSQL needs --signing-key FILE: the service's signing "
                                 "key, the same file for every process on the database");
    return options.db + "-signing.key";
}

// The check that the service's key is the one the database's game numbers are signed with:
// processes on one database that signed with keys of their own would refuse each other's
// numbers.
void CheckServiceKey(const SigningKey& key, const std::string& path, Storage& storage) {
    // Both keys are compared as the hex text of the public half, so the error can show them
    // without revealing the private key.
    std::string mine = Hex(key.PublicKey());
    std::string recorded = storage.RecordServiceKey(mine);
    if (recorded != mine)
        throw std::runtime_error("the signing key " + path + " (public key " + mine +
                                 ") is not the one this database's game numbers are signed "
                                 "with (public key " +
                                 recorded + "): give every process the same --signing-key file");
}

// Runs the service, or with verifyOnly just the verifiers, until a stop signal. The order of the
// locals matters: each object is declared after those it refers to, so it is destroyed before
// them.
int Serve(const Options& options) {
    // SIGINT and SIGTERM are taken by one thread that stops the server; every other thread
    // (the workers included) starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started, since a new thread inherits the mask of its creator.
    // A thread that left these signals unblocked could take one, and its default action would end
    // the process without the orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Stays empty when verifyWorkers is 0; the code below tests it to know whether this process
    // runs verifiers. Being settled before the storage is opened, a missing verifier ends the
    // start early.
    std::optional<VerifierSettings> verifying;
    if (options.verifyWorkers > 0) verifying = VerifierSettingsOf(options);
    // Only a serving process issues and checks game numbers.
    std::string keyPath;
    std::shared_ptr<const SigningKey> signingKey;
    // With verifyOnly the path stays empty and the key null; both are used only after that branch
    // has returned.
    if (!options.verifyOnly) {
        keyPath = SigningKeyPath(options);
        signingKey = std::make_shared<const SigningKey>(SigningKey::LoadOrCreate(keyPath));
    }

    StorageSettings storageSettings;
    storageSettings.connections = options.verifyOnly ? 1 : DatabaseConnections(options);
    storageSettings.writers = options.verifyOnly ? 1 : options.dbWriters;
    storageSettings.statementTimeoutMs = options.statementTimeoutMs;
    storageSettings.connectTimeoutSeconds = options.connectTimeoutSeconds;
    storageSettings.maxOpenChecks = static_cast<std::size_t>(options.openChecks);
    storageSettings.fullSync = options.sqliteFullSync;
    auto storage = OpenStorage(options.db, storageSettings);

    if (options.verifyOnly) {
        // There is no HttpServer here to own the counters, so the verifiers get their own,
        // declared first to outlive them.
        Metrics metrics;
        Verifiers verifiers(*storage, *verifying, metrics);
        std::fprintf(stderr, "korvanta-scores: verifying runs on %s\n",
                     StorageName(options.db).c_str());
        int signal = 0;
        // No server loop occupies this thread, so it waits for the signal itself instead of
        // starting a stopper.
        sigwait(&stopSignals, &signal);
        std::fputs("korvanta-scores: stopping\n", stderr);
        verifiers.Stop();
        std::fputs("korvanta-scores: stopped\n", stderr);
        return 0;
    }

    ServiceSettings settings;
    settings.maxScore = options.maxScore;
    settings.submissions = {options.submissionsPerMinute, 60, options.submitBlockSeconds};
    settings.checks = {options.checksPerMinute, 60, options.checkBlockSeconds};
    settings.uploads = {options.uploadsPerMinute, 60, options.uploadBlockSeconds};
    settings.checkNetworkQuota = options.checkQuota;
    settings.requireVerified = options.requireVerified;
    settings.games = {options.gamesPerMinute, 60, options.gameBlockSeconds};
    settings.keyGames = {options.gamesPerKey, 60, options.keyGameBlockSeconds};
    // Done before the service is built and the port bound, so a process with the wrong key exits
    // without answering a request.
    CheckServiceKey(*signingKey, keyPath, *storage);
    settings.signingKey = signingKey;
    settings.queue.mostWaitSeconds = options.verifyWaitSeconds;
    if (verifying)
        settings.verifiers = std::to_string(verifying->workers) +
                             ", sandbox: " + verifying->sandbox.Grant().Describe();
    // Breaks a circle: the service needs this callback when built, the verifiers need the server's
    // counters, and the server needs the service. The pointer is null until the verifiers exist,
    // and a wake-up then does nothing.
    std::atomic<Verifiers*> verifiers{nullptr};
    settings.runQueued = [&verifiers] {
        // Loaded once, so the pointer tested is the pointer called even if another thread clears
        // it in between.
        if (Verifiers* running = verifiers.load()) running->Wake();
    };
    ScoreService service(*storage, settings);
    HttpLimits limits;
    limits.workers = options.workers;
    limits.timeoutSeconds = options.clientTimeoutSeconds;
    limits.headerTimeoutSeconds = options.headerTimeoutSeconds;
    // Each connection costs a descriptor: take all the system allows, and keep some for the
    // database connections, the verifiers' pipes and the files.
    std::size_t descriptors = RaiseDescriptorLimit();
    // For example, 8 connections, 1 writer and 2 verify workers keep 64 + 9 + 16 = 89 descriptors
    // out of the clients' reach.
    std::size_t kept = 64 + std::size_t(storageSettings.connections + storageSettings.writers) +
                       8 * std::size_t(options.verifyWorkers);
    int fits = ConnectionsFor(descriptors, kept);
    // An option of 0 means as many as fit. Otherwise the smaller wins: 5000 asked with room for
    // 900 gives 900, and the message below tells the operator.
    limits.maxConnections = options.maxConnections ? std::min(options.maxConnections, fits) : fits;
    std::fprintf(stderr,
                 "korvanta-scores: up to %d connections (%zu descriptors allowed), %d of them kept "
                 "for new clients; a request's headers within %d s\n",
                 limits.maxConnections, descriptors, limits.Reserve(), limits.headerTimeoutSeconds);
    if (options.maxConnections > fits)
        std::fprintf(stderr,
                     "korvanta-scores: --max-connections %d is more than the descriptor limit "
                     "allows (raise LimitNOFILE)\n",
                     options.maxConnections);
    limits.connectionsPerAddress = options.connectionsPerAddress;
    limits.trustedProxies = options.trustedProxies;
    limits.logJson = options.logJson;
    // The limits are passed by value, so they must be complete by this line.
    HttpServer server(service, limits);
    int port = server.Bind(options.host, options.port);
    std::unique_ptr<Verifiers> running;
    // Started after Bind, so a port that cannot be bound throws before any verifier runs.
    if (verifying) running = std::make_unique<Verifiers>(*storage, *verifying, server.Counters());
    verifiers = running.get();

    std::atomic<bool> signalled{false};
    // Captures locals by reference, so it must be joined before Serve returns. Its server.Stop()
    // is what makes Run below return.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        std::fputs("korvanta-scores: stopping\n", stderr);
        server.Stop();
    });
    bool v6 = options.host.find(':') != std::string::npos;
    std::fprintf(stderr, "korvanta-scores: serving http://%s%s%s:%d/cgi/version.pl on %s\n",
                 v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "", port,
                 StorageName(options.db).c_str());
    server.Run();
    // The loop may end on its own: wake the stopper with the signal it waits for.
    if (!signalled) kill(getpid(), SIGTERM);
    stopper.join();
    // Cleared before the verifiers stop, so a later runQueued call finds null and does not wake
    // them.
    verifiers = nullptr;
    if (running) running->Stop();
    std::fputs("korvanta-scores: stopped\n", stderr);
    return 0;
}

} // namespace

// Exit codes: 2 for a command line that cannot be parsed, 1 for an exception while running,
// otherwise what the chosen mode returns.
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
    // Writing to a socket or pipe whose other end has closed would otherwise kill the whole
    // process; ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return options.admin ? Admin(options) : Serve(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvanta-scores: %s\n", error.what());
        return 1;
    }
}
