/*
 * Turns one operator command into storage calls, printed output and an exit code: 0 when it is
 * done, 1 when what it names was not there to act on, 2 when the command is malformed or unknown.
 * RunAdmin compares the action's text branch by branch, and ids, names and ban targets are checked
 * before storage is touched. A change is recorded through Logged only after its storage call has
 * returned; the two listings record nothing. Exceptions from storage pass through RunAdmin to its
 * caller, whereas RunKeyAdmin, which has no database to log to, turns them into exit code 1.
 */
#include "admin.h"

#include "address.h"
#include "archive.h"
#include "digest.h"
#include "page.h"
#include "request_log.h"
#include "signing_key.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace scoreserver {

namespace {

// Accepts 1 to 10 ASCII letters by plain range tests, so the locale plays no part. The size counts
// bytes, and an accented letter in UTF-8 fails the range test on its first byte.
bool Letters(const std::string& text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// The whole text must be one positive number. from_chars skips no blanks and takes no plus sign,
// and it reports empty or overflowing text through `ec`. "12x" stops at the x, so `end` falls
// short of the text's end; "-5" does parse, and is turned away by the test for id <= 0.
std::optional<std::int64_t> ResultId(const std::string& text) {
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

// Call this after the change has gone through, since the text says it happened. Standard error
// comes first, so a line is already there if writing to the database's log throws. Only the
// standard error copy is escaped; the database gets the text as it is.
void Logged(Storage& storage, const std::string& action, std::int64_t now) {
    std::fprintf(stderr, "%s korvanta-scores admin: %s\n",
                 UtcTime(std::chrono::system_clock::now()).c_str(),
                 EscapeForLog(action, true).c_str());
    storage.LogAdminAction(action, now);
}

} // namespace

int RunKeyAdmin(const std::string& file, std::FILE* out) {
    try {
        SigningKey key = SigningKey::LoadOrCreate(file);
        std::fprintf(stderr, "%s korvanta-scores admin: signing key %s\n",
                     UtcTime(std::chrono::system_clock::now()).c_str(),
                     EscapeForLog(file, true).c_str());
        // The key goes to `out` and the log line to standard error, so a caller can capture the
        // public key alone.
        std::fprintf(out, "public key %s\n", Hex(key.PublicKey()).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvanta-scores admin: %s\n", error.what());
        return 1;
    }
}

int RunAdmin(Storage& storage, const AdminCommand& command, std::int64_t now, std::FILE* out) {
    if (command.action == "list") {
        // The column widths here repeat those of the row format below; change both together.
        std::fprintf(out, "%10s  %-10s  %-10s  %12s  %s\n", "ID", "NAME", "COUNTRY", "SCORE",
                     "STORED (UTC)");
        for (const auto& result : storage.Latest(command.limit))
            std::fprintf(
                out, "%10lld  %-10s  %-10s  %12lld  %s\n", static_cast<long long>(result.id),
                EscapeForLog(result.name).c_str(), EscapeForLog(result.country).c_str(),
                static_cast<long long>(result.score),
                UtcTime(std::chrono::system_clock::time_point(std::chrono::seconds(result.at)))
                    .c_str());
        return 0;
    }
    if (command.action == "remove") {
        auto parsed = ResultId(command.argument);
        if (!parsed) {
            std::fprintf(stderr, "korvanta-scores admin: remove takes a result's id (see list)\n");
            return 2;
        }
        std::int64_t id = *parsed;
        // False means there was no such result. Returning here keeps the admin log free of
        // removals that did not happen.
        if (!storage.Remove(id)) {
            std::fprintf(stderr, "korvanta-scores admin: no result %lld\n",
                         static_cast<long long>(id));
            return 1;
        }
        Logged(storage, "removed result " + std::to_string(id), now);
        std::fprintf(out, "removed result %lld\n", static_cast<long long>(id));
        return 0;
    }
    if (command.action == "ban") {
        Ban ban;
        // The three forms do not overlap: a key has 64 digits, far over the 10 letters a name may
        // have, and a short word such as "abcdef" is neither a key nor an address, so it ends up
        // as a name.
        if (FromHex(command.argument, 32)) {
            ban = {"key", command.argument};
        } else if (auto cidr = ParseCidr(command.argument)) {
            // The ban holds the network as FormatCidr writes it, not as it was typed, and the log
            // and the printed outcome show that same form.
            ban = {"address", FormatCidr(*cidr)};
        } else if (Letters(command.argument)) {
            ban = {"name", command.argument};
        } else {
            std::fprintf(stderr,
                         "korvanta-scores admin: ban takes a name (letters, at most 10), an "
                         "address or network (203.0.113.7, 2001:db8::/48) or a player's key "
                         "(64 lower-case hexadecimal digits)\n");
            return 2;
        }
        storage.AddBan(ban, now);
        Logged(storage, "banned " + ban.kind + " " + ban.value, now);
        std::fprintf(out, "banned %s %s\n", ban.kind.c_str(), ban.value.c_str());
        return 0;
    }
    if (command.action == "release") {
        // This test also bounds what is printed further down: past it the argument is nothing but
        // letters, so it goes out without escaping.
        if (!Letters(command.argument)) {
            std::fprintf(stderr, "korvanta-scores admin: release takes a name (letters, at most "
                                 "10)\n");
            return 2;
        }
        if (!storage.ReleaseName(command.argument)) {
            std::fprintf(stderr, "korvanta-scores admin: the name %s belongs to no one\n",
                         command.argument.c_str());
            return 1;
        }
        Logged(storage, "released name " + command.argument, now);
        std::fprintf(out, "released name %s\n", command.argument.c_str());
        return 0;
    }
    // The cut-off is `now` less whole days: 30 days make 30 * 86400 = 2592000 seconds. The product
    // is taken in 64 bits because a 32-bit int would overflow from 24856 days on.
    if (command.action == "prune") {
        // The archives first: what stands in one is never pruned.
        const std::int64_t before = now - std::int64_t{command.olderThanDays} * 86400;
        // Both steps get the same `before`, so the periods looked at for keeping are those of the
        // results about to go.
        const int kept = KeepSettledArchives(storage, before, now, kRecordingWindowSeconds);
        std::int64_t removed = storage.Prune(before);
        Logged(storage,
               "pruned " + std::to_string(removed) + " results older than " +
                   std::to_string(command.olderThanDays) + " days",
               now);
        std::fprintf(out, "kept %d archives, removed %lld results\n", kept,
                     static_cast<long long>(removed));
        return 0;
    }
    if (command.action == "runs") {
        std::fprintf(out, "%-12s  %10s\n", "STATE", "RESULTS");
        for (const auto& [state, count] : storage.StateCounts())
            std::fprintf(out, "%-12s  %10lld\n", std::string(CheckStateName(state)).c_str(),
                         static_cast<long long>(count));
        // The queue is counted apart from the states because a run waiting in it has a state as
        // well.
        std::fprintf(out, "%-12s  %10lld\n\n", "(queued)",
                     static_cast<long long>(storage.QueueLength()));
        std::fprintf(out, "%10s  %-12s  %8s  %-24s  %5s  %s\n", "ID", "STATE", "BYTES",
                     "SENT (UTC)", "TIMES", "VERDICT");
        // A star after the state marks a run that is in the queue, so "queued" never replaces the
        // state itself.
        for (const auto& run : storage.LatestRuns(command.limit))
            std::fprintf(
                out, "%10lld  %-12s  %8lld  %-24s  %5d  %s\n", static_cast<long long>(run.resultId),
                (std::string(CheckStateName(run.state)) + (run.queued ? "*" : "")).c_str(),
                static_cast<long long>(run.size),
                UtcTime(std::chrono::system_clock::time_point(std::chrono::seconds(run.uploaded)))
                    .c_str(),
                run.verifications, EscapeForLog(run.verdict, true).c_str());
        return 0;
    }
    if (command.action == "reverify") {
        auto id = ResultId(command.argument);
        if (!id) {
            std::fprintf(stderr,
                         "korvanta-scores admin: reverify takes a result's id (see runs)\n");
            return 2;
        }
        // False means the result has no run to check again; nothing is logged then.
        if (!storage.Requeue(*id, now)) {
            std::fprintf(stderr, "korvanta-scores admin: result %lld has no run\n",
                         static_cast<long long>(*id));
            return 1;
        }
        Logged(storage, "queued the run of result " + std::to_string(*id) + " again", now);
        std::fprintf(out, "queued the run of result %lld again\n", static_cast<long long>(*id));
        return 0;
    }
    if (command.action == "backup") {
        // The path is passed on unchecked. An exception from here leaves RunAdmin before the
        // backup is logged or reported.
        storage.Backup(command.argument);
        Logged(storage, "backed up to " + command.argument, now);
        std::fprintf(out, "backed up to %s\n", command.argument.c_str());
        return 0;
    }
    std::fprintf(stderr, "korvanta-scores admin: unknown action\n");
    return 2;
}

} // namespace scoreserver
