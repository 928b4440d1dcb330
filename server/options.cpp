/*
 * Turns the command line into an Options value or a message about the first argument found wrong.
 * Serving options are looked up in two tables, one for those with a value and one for plain flags,
 * and each entry writes straight into the Options being filled. A first argument of "admin" leads
 * to a separate parser with its own few options and a table of actions. A failure returns no
 * options at all, so a half-filled set never reaches the caller. The arguments are expected
 * without the program's name.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace scoreserver {

namespace {

// Reads a whole number that must fill the text and lie within min and max, both included. Nothing
// is thrown: whatever does not fit gives nullopt.
template <class Int> std::optional<Int> Number(const std::string& text, Int min, Int max) {
    Int value{};
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail, and so does an
    // empty text. A number too large for Int is reported in ec instead of wrapping round.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses a number with something after it: "10s"
    // parses as 10 but stops before the "s".
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// "HOST:PORT", with an IPv6 host in brackets: "[::1]:8642".
bool ParseListen(const std::string& text, Options& options) {
    // The last colon is the one before the port, as an IPv6 host has colons of its own:
    // "[::1]:8642" splits into "[::1]" and "8642".
    auto colon = text.rfind(':');
    // A colon in first place means an empty host, as in ":8642". Refusing it here also makes
    // host.front() below valid.
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // Fewer than three characters leave nothing between the brackets, so "[]" is refused, as
        // is a bracket that is never closed.
        if (host.size() < 3 || host.back() != ']') return false;
        // The brackets belong to the notation, not to the address: "[::1]" is stored as "::1".
        host = host.substr(1, host.size() - 2);
    }
    // Port 0 is refused, and so is an empty port, as in "localhost:".
    auto port = Number<int>(text.substr(colon + 1), 1, 65535);
    if (!port) return false;
    // Host and port are written only after both have been read, so a refused text leaves the
    // options as they were.
    options.host = host;
    options.port = *port;
    return true;
}

using Setter = std::function<bool(const std::string&, Options&)>;

// Makes the table entry for an int option from the member it fills and the range it accepts, both
// ends included. One function thus serves most of the table, and a new option of this kind needs
// only a line there.
Setter IntSetter(int Options::*field, int min, int max) {
    // Captured by copy, because the setter lives on in the table after this function's parameters
    // are gone.
    return [=](const std::string& value, Options& options) {
        auto n = Number<int>(value, min, max);
        // A bad value leaves the field alone; the false returned then ends the parsing.
        if (n) options.*field = *n;
        return n.has_value();
    };
}

// Every option that takes a value, and how it is read.
const std::map<std::string, Setter>& ValueOptions() {
    // Built on the first call and shared by later ones. The keys are the full names with their
    // dashes, so they match an argument exactly: neither shortened names nor "--name=value" are
    // found.
    static const std::map<std::string, Setter> table = {
        {"--listen", ParseListen},
        {"--db",
         [](const std::string& value, Options& options) {
             // Stored before it is checked, which does no harm: on false ParseOptions drops the
             // whole Options.
             options.db = value;
             return !value.empty();
         }},
        {"--workers", IntSetter(&Options::workers, 1, 1024)},
        {"--db-connections", IntSetter(&Options::dbConnections, 1, 256)},
        {"--db-writers", IntSetter(&Options::dbWriters, 1, 64)},
        {"--max-score",
         [](const std::string& value, Options& options) {
             // Needs 64 bits, since the upper limit of 999,999,999,999 does not fit a 32-bit int.
             auto n = Number<std::int64_t>(value, 0, 999'999'999'999);
             if (n) options.maxScore = *n;
             return n.has_value();
         }},
        {"--rate-limit", IntSetter(&Options::submissionsPerMinute, 1, 1'000'000)},
        {"--submit-block", IntSetter(&Options::submitBlockSeconds, 1, 86400 * 30)},
        {"--checks-per-minute", IntSetter(&Options::checksPerMinute, 1, 1'000'000)},
        {"--check-block", IntSetter(&Options::checkBlockSeconds, 1, 86400 * 30)},
        {"--check-quota", IntSetter(&Options::checkQuota, 1, 1'000'000)},
        {"--client-timeout", IntSetter(&Options::clientTimeoutSeconds, 1, 3600)},
        {"--header-timeout", IntSetter(&Options::headerTimeoutSeconds, 1, 3600)},
        {"--max-connections", IntSetter(&Options::maxConnections, 16, 10'000'000)},
        {"--connections-per-address", IntSetter(&Options::connectionsPerAddress, 1, 100'000)},
        {"--statement-timeout", IntSetter(&Options::statementTimeoutMs, 100, 600'000)},
        {"--connect-timeout", IntSetter(&Options::connectTimeoutSeconds, 2, 600)},
        {"--sqlite-sync",
         [](const std::string& value, Options& options) {
             // Any word but "full" sets false, so the next line must refuse everything except the
             // two known words. The case counts: "FULL" is an error.
             options.sqliteFullSync = value == "full";
             return value == "full" || value == "normal";
         }},
        {"--open-checks", IntSetter(&Options::openChecks, 100, 100'000'000)},
        {"--uploads-per-minute", IntSetter(&Options::uploadsPerMinute, 1, 1'000'000)},
        {"--upload-block", IntSetter(&Options::uploadBlockSeconds, 1, 86400 * 30)},
        {"--signing-key",
         [](const std::string& value, Options& options) {
             options.signingKey = value;
             // An empty path is refused because an empty signingKey already means that none was
             // given.
             return !value.empty();
         }},
        {"--games-per-minute", IntSetter(&Options::gamesPerMinute, 1, 1'000'000)},
        {"--game-block", IntSetter(&Options::gameBlockSeconds, 1, 86400 * 30)},
        {"--games-per-key", IntSetter(&Options::gamesPerKey, 1, 1'000'000)},
        {"--key-game-block", IntSetter(&Options::keyGameBlockSeconds, 1, 86400 * 30)},
        {"--verifier",
         [](const std::string& value, Options& options) {
             // Never looked up in a folder of PATH or the working folder.
             options.verifier = value;
             // Only the leading slash is tested here, not whether the file exists or can be run.
             return value.starts_with("/");
         }},
        {"--verify-workers", IntSetter(&Options::verifyWorkers, 0, 64)},
        {"--verify-cpu", IntSetter(&Options::verifyCpuSeconds, 1, 3600)},
        {"--verify-memory", IntSetter(&Options::verifyMemoryMiB, 0, 1'048'576)},
        {"--verify-time", IntSetter(&Options::verifyTimeSeconds, 1, 3600)},
        {"--verify-wait", IntSetter(&Options::verifyWaitSeconds, 10, 86400)},
        {"--trusted-proxy",
         [](const std::string& value, Options& options) {
             // Each use adds one more network, unlike the other options, where a repeated one
             // replaces the value before it.
             auto cidr = ParseCidr(value);
             if (cidr) options.trustedProxies.push_back(*cidr);
             return cidr.has_value();
         }},
    };
    return table;
}

// The options that take no value.
const std::map<std::string, bool Options::*>& Flags() {
    // Points at the members to set, so a new flag needs only a bool in Options and a line here.
    // Naming a flag sets it to true; there is no form that sets it back to false.
    static const std::map<std::string, bool Options::*> table = {
        {"--log-json", &Options::logJson},
        {"--verify-only", &Options::verifyOnly},
        {"--require-verified", &Options::requireVerified},
    };
    return table;
}

// Parses what follows "admin". The options come by value, with the defaults, and go back with the
// command in them. Only --db, --limit and --older-than are known here, so serving options such as
// --workers are refused.
ParsedOptions ParseAdmin(const std::vector<std::string>& args, Options options) {
    AdminCommand command;
    std::vector<std::string> words;
    // Starts at 1 to pass over the word "admin" itself.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Without a following argument the three tests below fail, and the option falls through to
        // the "--" branch. That is why its message also speaks of a missing value.
        bool hasValue = i + 1 < args.size();
        if (arg == "--db" && hasValue) {
            options.db = args[++i];
        } else if (arg == "--limit" && hasValue) {
            // ++i takes the value along with the option, so the loop does not see it again as a
            // word of its own.
            auto n = Number<int>(args[++i], 1, 1'000'000);
            if (!n) return {std::nullopt, "bad value for --limit"};
            command.limit = *n;
        } else if (arg == "--older-than" && hasValue) {
            auto n = Number<int>(args[++i], 1, 100'000);
            if (!n) return {std::nullopt, "bad value for --older-than (days, at least 1)"};
            command.olderThanDays = *n;
        } else if (arg.starts_with("--")) {
            // Only a double dash marks an option: a word such as "-x" is collected below as an
            // action or argument.
            return {std::nullopt, "unknown admin option or missing value: " + arg};
        } else {
            // Words are gathered first and judged after the loop, so options may stand on either
            // side of the action: "admin --limit 5 list" equals "admin list --limit 5".
            words.push_back(arg);
        }
    }
    // How many arguments each action takes. A new action needs an entry here and its name in the
    // message below.
    static const std::map<std::string, size_t> kArguments = {
        {"list", 0},   {"remove", 1}, {"ban", 1},      {"release", 1}, {"prune", 0},
        {"backup", 1}, {"runs", 0},   {"reverify", 1}, {"key", 1}};
    if (words.empty())
        return {std::nullopt, "admin needs an action: list, remove, ban, release, prune, backup, "
                              "runs, reverify, key"};
    auto known = kArguments.find(words[0]);
    if (known == kArguments.end()) return {std::nullopt, "unknown admin action: " + words[0]};
    // words holds the action as well, hence the 1 added: "remove 17" is two words for one
    // argument. An argument too many is refused just like a missing one, so "list 17" fails.
    if (words.size() != known->second + 1)
        return {std::nullopt,
                "admin " + words[0] + " takes " + std::to_string(known->second) + " argument(s)"};
    command.action = words[0];
    // Guarded because words[1] exists only for actions that take an argument; for the others the
    // argument stays empty.
    if (known->second) command.argument = words[1];
    // 0 can only mean that --older-than was not given, since the loop accepts 1 and up. Without
    // this test a prune with no age would go ahead with 0 days.
    if (command.action == "prune" && command.olderThanDays == 0)
        return {std::nullopt, "admin prune needs --older-than DAYS"};
    // A set admin member is what tells the caller to run an action instead of serving.
    options.admin = command;
    return {options, {}};
}

} // namespace

// A worker uses at most one connection, so more than one each would lie idle. The defaults of 64
// workers and 16 connections give 16; with --workers 8 it is 8. Parsed values are at least 1 each,
// so the result is too.
int DatabaseConnections(const Options& options) {
    return std::min(options.dbConnections, options.workers);
}

// The defaults in this text are typed by hand and not taken from Options, so a changed default or
// a new option must be entered here as well.
std::string UsageText() {
    return "Usage: korvanta-scores [options]\n"
           "       korvanta-scores admin [--db PATH|URL] ACTION\n"
           "The Korvanta world high-score service.\n\n"
           "  --listen HOST:PORT     address to serve on (default 127.0.0.1:8642;\n"
           "                         an IPv6 address in brackets, [::1]:8642)\n"
           "  --db PATH|URL          a SQLite file (default scores.sqlite), or a\n"
           "                         postgresql://user@host/dbname URL; give the password\n"
           "                         through PGPASSWORD or ~/.pgpass, not the URL\n"
           "  --workers N            threads that wait on the database (default 64); they\n"
           "                         share --db-connections N (default 16, at most N)\n"
           "  --db-writers N         PostgreSQL: connections that commit the submissions\n"
           "                         waiting together, in batches, at once (default 4)\n"
           "  --max-score N          the highest score accepted (default 100000000)\n"
           "  --rate-limit N         submissions a minute from one address (an IPv6 /64)\n"
           "                         before it is refused (default 10)\n"
           "  --submit-block SECONDS how long it is refused then (default 300)\n"
           "  --checks-per-minute N  the same for checks (default 60)\n"
           "  --check-block SECONDS  (default 60)\n"
           "  --check-quota N        open check values one network (IPv4 /24, IPv6 /48) may\n"
           "                         hold (default 1000)\n"
           "  --open-checks N        SQLite: open check values kept in memory (default 50000;\n"
           "                         when full, the network holding most gives up its oldest)\n"
           "  --sqlite-sync full|normal  SQLite: sync every commit (default), or only the\n"
           "                         log's checkpoints (faster; a power loss may lose the\n"
           "                         last results, a crash does not)\n"
           "  --trusted-proxy CIDR   a proxy whose X-Forwarded-For or Forwarded header names\n"
           "                         the client (repeatable; e.g. 127.0.0.1/32)\n"
           "  --client-timeout SECONDS  close a connection silent this long (default 10)\n"
           "  --header-timeout SECONDS  close a connection whose request line and headers\n"
           "                         are not in this long after it opened or after the\n"
           "                         previous reply, however they trickle in (default 10)\n"
           "  --max-connections N    connections held at once (default: as many as the\n"
           "                         descriptor limit allows, at most 65536); when few are\n"
           "                         left, those waiting longest for a request are closed\n"
           "  --connections-per-address N  open connections one address may hold (default 32)\n"
           "  --statement-timeout MS PostgreSQL: longest statement (default 5000)\n"
           "  --connect-timeout SECONDS  PostgreSQL: longest wait to connect (default 5)\n"
           "  --log-json             log one JSON object per request instead of a text line\n"
           "  --uploads-per-minute N run recordings a minute from one address (default 10)\n"
           "  --upload-block SECONDS how long it is refused then (default 300)\n\n"
           "Game numbers (each game of a player is played on one this service signs):\n"
           "  --signing-key FILE     the service's signing key, made there (mode 0600) when\n"
           "                         missing (default: DB-signing.key beside a SQLite file;\n"
           "                         for PostgreSQL it must be given, the same file for every\n"
           "                         process on the database)\n"
           "  --games-per-minute N   game numbers a minute for one address (default 30)\n"
           "  --game-block SECONDS   how long it is refused then (default 60)\n"
           "  --games-per-key N      game numbers a minute for one player's key (default 10)\n"
           "  --key-game-block SECONDS  how long it is refused then (default 60)\n\n"
           "Verifying runs (each recording is replayed by korvanta-verify in a child process):\n"
           "  --verifier PATH        the verifier, an absolute path (default: the\n"
           "                         korvanta-verify beside korvanta-scores)\n"
           "  --verify-workers N     verifiers this process runs besides serving (default 2;\n"
           "                         0: none, the runs wait for another process)\n"
           "  --verify-only          only verify: serve nothing (several may share PostgreSQL)\n"
           "  --verify-cpu SECONDS   the most CPU time one verification may take; a run gets\n"
           "                         1 s and 50 us for each frame it claims (default 30)\n"
           "  --verify-memory MIB    address space of the verifier (default 1024; 0: no limit)\n"
           "  --verify-time SECONDS  wall time, after which it is killed (default 60)\n"
           "  --verify-wait SECONDS  recordings are refused (503, sent again later) when the\n"
           "                         queue would keep them longer (default 600)\n"
           "  --require-verified     the page, the JSON and the ranks show verified results\n"
           "                         only\n"
           "  --help                 this text\n\n"
           "Admin actions (each is logged; safe while servers run on the database):\n"
           "  list [--limit N]       the latest results with their ids (default 50)\n"
           "  remove ID              removes one result\n"
           "  ban NAME|ADDRESS|KEY   refuses further submissions under a name, from an\n"
           "                         address or network (203.0.113.0/24, 2001:db8::/48), or\n"
           "                         of a player's key (64 hexadecimal digits)\n"
           "  release NAME           frees a name that belongs to a player's key\n"
           "  prune --older-than DAYS  removes results older than that\n"
           "  backup FILE            a consistent copy while the service runs (SQLite: a\n"
           "                         database file; PostgreSQL: pg_dump's custom format)\n"
           "  runs [--limit N]       how many results are in each check state, the queue's\n"
           "                         length and the latest runs with their verdicts\n"
           "  reverify ID            queues a result's run to be verified again\n"
           "  key FILE               makes the service's signing key in FILE (mode 0600)\n"
           "                         unless it holds one, and prints its public key; needs\n"
           "                         no database\n\n"
           "Point the game at it with: korvanta --score-service http://HOST:PORT\n"
           "GET /health says whether the database answers; GET /metrics gives Prometheus\n"
           "counters. SIGINT or SIGTERM stops it within a few seconds.\n";
}

// Starts from the defaults and lets each argument change them in turn, so the last of several
// equal options wins unless its setter appends. Parsing ends at the first error.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options options;
    // "admin" counts only in first place; after another option it is looked up like an option and
    // refused as unknown.
    if (!args.empty() && args[0] == "admin") return ParseAdmin(args, options);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Does not end the parsing: a wrong argument after --help still gives an error instead
            // of the help.
            options.help = true;
            continue;
        }
        // Flags are tried before the options with a value, so they never take the next argument
        // with them.
        if (auto flag = Flags().find(arg); flag != Flags().end()) {
            options.*(flag->second) = true;
            continue;
        }
        auto option = ValueOptions().find(arg);
        if (option == ValueOptions().end()) return {std::nullopt, "unknown option: " + arg};
        // Checked before the setter reads args[++i], which would otherwise run past the end. The
        // next argument is taken whatever it looks like: "--db --log-json" names a database
        // "--log-json" and sets no flag.
        if (i + 1 >= args.size()) return {std::nullopt, "missing value for " + arg};
        // The value is not echoed: a database URL may carry a password.
        if (!option->second(args[++i], options)) return {std::nullopt, "bad value for " + arg};
    }
    // Tested after the loop because the two options may come in either order. Such a process would
    // neither serve nor verify, while --verify-workers 0 alone is valid for one that only serves.
    if (options.verifyOnly && options.verifyWorkers == 0)
        return {std::nullopt, "--verify-only needs --verify-workers of at least 1"};
    return {options, {}};
}

} // namespace scoreserver
