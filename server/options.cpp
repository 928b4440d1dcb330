/*
 * Turns the command line into an Options value or an error text. ParseOptions walks the arguments,
 * taking each option but help together with the argument after it, and uses Number for numbers and
 * ParseListen for the address. The first bad argument ends the walk with no options, so a caller
 * never gets a half-filled set; a repeated option keeps its last value.
 */
#include "options.h"

#include <charconv>

namespace scoreserver {

namespace {

template <class Int> std::optional<Int> Number(const std::string& text, Int min, Int max) {
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign and reports overflow through ec. The end test
    // refuses trailing text: "80x" reads as 80 but stops before the x.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// "HOST:PORT", with an IPv6 host in brackets: "[::1]:8642".
bool ParseListen(const std::string& text, Options& options) {
    // The last colon splits, so "[::1]:8642" gives "[::1]" and "8642" although the host has colons
    // of its own.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    // Port 0, which Bind would take as any free port, is out of range here.
    auto port = Number<int>(text.substr(colon + 1), 1, 65535);
    if (!port) return false;
    options.host = host;
    options.port = *port;
    return true;
}

} // namespace

std::string UsageText() {
    return "Usage: korvanta-scores [options]\n"
           "The Korvanta world high-score service.\n\n"
           "  --listen HOST:PORT     address to serve on (default 127.0.0.1:8642;\n"
           "                         an IPv6 address in brackets, [::1]:8642)\n"
           "  --db PATH|URL          a SQLite file (default scores.sqlite), or a\n"
           "                         postgresql://user@host/dbname URL; give the password\n"
           "                         through PGPASSWORD or ~/.pgpass, not the URL\n"
           "  --workers N            worker threads and database connections (default 8)\n"
           "  --max-score N          the highest score accepted (default 100000000)\n"
           "  --rate-limit N         submissions per minute from one address before it is\n"
           "                         refused for five minutes (default 10)\n"
           "  --help                 this text\n\n"
           "Point the game at it with: korvanta --score-service http://HOST:PORT\n"
           "SIGINT or SIGTERM stops it after the requests under way are answered.\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still gives an error.
            options.help = true;
            continue;
        }
        if (i + 1 >= args.size()) return {std::nullopt, "unknown option or missing value: " + arg};
        // Whatever follows is the value, even if it looks like an option: "--db --help" names a
        // database called --help.
        const std::string& value = args[++i];
        bool ok = true;
        if (arg == "--listen") {
            ok = ParseListen(value, options);
        } else if (arg == "--db") {
            ok = !value.empty();
            options.db = value;
        } else if (arg == "--workers") {
            auto n = Number<int>(value, 1, 256);
            ok = n.has_value();
            // The 0 never gets out: without a number ok is false and the call ends with an error
            // below.
            options.workers = n.value_or(0);
        } else if (arg == "--max-score") {
            auto n = Number<std::int64_t>(value, 0, 999'999'999'999);
            ok = n.has_value();
            options.maxScore = n.value_or(0);
        } else if (arg == "--rate-limit") {
            auto n = Number<int>(value, 1, 1'000'000);
            ok = n.has_value();
            options.submissionsPerMinute = n.value_or(0);
        } else {
            return {std::nullopt, "unknown option: " + arg};
        }
        // The value is not echoed: a database URL may carry a password.
        if (!ok) return {std::nullopt, "bad value for " + arg};
    }
    return {options, {}};
}

} // namespace scoreserver
