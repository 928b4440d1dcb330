// The command line of korvanta-scores: serving, or `admin ACTION` for the operator.
#pragma once

#include "address.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scoreserver {

struct AdminCommand {
    std::string action; // list, remove, ban, release, prune, backup, runs, reverify, key
    std::string argument;
    int limit = 50;
    int olderThanDays = 0;
};

struct Options {
    std::string host = "127.0.0.1";
    int port = 8642;
    std::string db = "scores.sqlite";
    // Threads that wait on the database, and the connections they share (PostgreSQL: for all
    // but the submissions, which its writers commit in batches; SQLite: readers).
    int workers = 64;
    int dbConnections = 16;
    int dbWriters = 4;
    std::int64_t maxScore = 100'000'000;
    int submissionsPerMinute = 10;
    int submitBlockSeconds = 300;
    int checksPerMinute = 60;
    int checkBlockSeconds = 60;
    int checkQuota = 1000;
    int clientTimeoutSeconds = 10;
    int headerTimeoutSeconds = 10;
    int maxConnections = 0; // 0: as many as the descriptor limit allows
    int connectionsPerAddress = 32;
    int statementTimeoutMs = 5000;
    int connectTimeoutSeconds = 5;
    int openChecks = 50000; // about 250 bytes each
    bool sqliteFullSync = true;
    std::vector<Cidr> trustedProxies;
    bool logJson = false;
    // Run recordings and their verification.
    int uploadsPerMinute = 10;
    int uploadBlockSeconds = 300;
    // Game numbers and the key that signs them; empty: "DB-signing.key" beside a SQLite file
    // (PostgreSQL needs one given: every process on the database shares it).
    std::string signingKey;
    int gamesPerMinute = 30;
    int gameBlockSeconds = 60;
    int gamesPerKey = 10;
    int keyGameBlockSeconds = 60;
    std::string verifier; // empty: the korvanta-verify beside korvanta-scores
    int verifyWorkers = 2;
    bool verifyOnly = false;
    int verifyCpuSeconds = 30;
    int verifyMemoryMiB = 1024; // 0: not limited
    int verifyTimeSeconds = 60;
    int verifyWaitSeconds = 600;
    bool requireVerified = false;
    bool help = false;
    std::optional<AdminCommand> admin;
};

// The options, or an error message naming the bad argument.
struct ParsedOptions {
    std::optional<Options> options;
    std::string error;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
// The database connections the workers of a serving process share: at most one each.
int DatabaseConnections(const Options& options);
std::string UsageText();

} // namespace scoreserver
