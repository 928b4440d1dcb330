/*
 * Holds the storage rules that do not depend on the database: how names, players, check states,
 * uploads and calendar periods are worked out, and which implementation a database string opens.
 * Apart from reading the clock and opening a storage, the functions work from their arguments
 * alone and share only constant tables. Times go in and come out as whole seconds in UTC; the
 * calendar steps turn them into chrono days and back.
 */
#include "storage.h"

#include "digest.h"
#include "postgres_storage.h"
#include "sqlite_storage.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <limits>

namespace scoreserver {

namespace {

// Read in both directions, by CheckStateName and ParseCheckState, so each state and each text must
// stand here once. The texts are stored in the database: changing one leaves rows already written
// unparsable.
constexpr std::array<std::pair<CheckState, std::string_view>, 6> kCheckStates = {{
    {CheckState::NoRun, "no run"},
    {CheckState::Pending, "pending"},
    {CheckState::Verified, "verified"},
    {CheckState::Refused, "refused"},
    {CheckState::NotChecked, "not checked"},
    {CheckState::Offline, "offline"},
}};

constexpr std::string_view kNamedPlayer = "name:";

} // namespace

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 can be where char is signed.
std::string NameKey(std::string_view name) {
    std::string key;
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string anonymous;
    for (char c : kAnonymousName)
        anonymous += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key == anonymous ? std::string() : key;
}

// Unlike NameKey, this does not set the anonymous name apart: keyless results sent as "Anonymous"
// all group under "name:anonymous".
std::string PlayerOf(const StoredResult& result) {
    if (!result.pk.empty()) return result.pk;
    std::string player(kNamedPlayer);
    for (char c : result.name)
        player += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return player;
}

std::string KeyOfPlayer(std::string_view player) {
    return player.starts_with(kNamedPlayer) ? std::string() : std::string(player);
}

std::string_view CheckStateName(CheckState state) {
    for (const auto& [known, name] : kCheckStates)
        if (known == state) return name;
    return "no run";
}

std::optional<CheckState> ParseCheckState(std::string_view name) {
    for (const auto& [state, known] : kCheckStates)
        if (known == name) return state;
    return std::nullopt;
}

UploadOutcome RunUploadOutcome(Origin origin, const std::string* kept, const std::string& named,
                               const std::string& digest, bool inTime) {
    // A recording already kept is answered first, so a repeated upload gets AlreadyStored even
    // after the time has run out.
    if (kept) return *kept == digest ? UploadOutcome::AlreadyStored : UploadOutcome::Different;
    if (origin == Origin::None) return UploadOutcome::NoPlayer;
    if (named != digest) return UploadOutcome::NotNamed;
    if (!inTime) return UploadOutcome::TooLate;
    return origin == Origin::Offline ? UploadOutcome::Kept : UploadOutcome::Stored;
}

std::string CheckHash(std::string_view p) {
    return Sha256Hex(p);
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t PeriodStart(Period period, std::int64_t at) {
    using namespace std::chrono;
    sys_days today = floor<days>(sys_seconds{seconds{at}});
    sys_days start;
    switch (period) {
    case Period::Week:
        // c_encoding counts Sunday as 0, so adding 6 modulo 7 gives the days since Monday:
        // Wednesday (3) goes back 2 days, Sunday (0) goes back 6, Monday (1) none.
        start = today - days{(weekday{today}.c_encoding() + 6) % 7};
        break;
    case Period::Month: {
        year_month_day date{today};
        start = sys_days{date.year() / date.month() / 1};
        break;
    }
    case Period::Day:
        start = today;
        break;
    case Period::All:
        return 0;
    }
    return duration_cast<seconds>(start.time_since_epoch()).count();
}

std::int64_t PeriodEnd(Period period, std::int64_t start) {
    using namespace std::chrono;
    sys_days first = floor<days>(sys_seconds{seconds{start}});
    sys_days end;
    switch (period) {
    case Period::Day:
        end = first + days{1};
        break;
    case Period::Week:
        end = first + days{7};
        break;
    case Period::Month:
        // Adding a month keeps the day number, which is valid in every month only because `start`
        // is the 1st; from 31 January it would give 31 February. December runs on into January of
        // the next year.
        end = sys_days{year_month_day{first} + months{1}};
        break;
    case Period::All:
        return std::numeric_limits<std::int64_t>::max();
    }
    return duration_cast<seconds>(end.time_since_epoch()).count();
}

std::string DateText(std::int64_t at) {
    using namespace std::chrono;
    year_month_day date{floor<days>(sys_seconds{seconds{at}})};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<std::int64_t> ParseDate(std::string_view text) {
    using namespace std::chrono;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    for (size_t i = 0, part = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        parts[part] = parts[part] * 10 + (text[i] - '0');
    }
    // Digits alone do not make a date: "2023-02-29" reads as 2023, 2, 29, and ok() then rejects
    // it.
    year_month_day date{year{parts[0]}, month{static_cast<unsigned>(parts[1])},
                        day{static_cast<unsigned>(parts[2])}};
    // Days before the Unix epoch hold no result of ours.
    if (!date.ok() || parts[0] < 1970) return std::nullopt;
    return duration_cast<seconds>(sys_days{date}.time_since_epoch()).count();
}

bool Watchable(const StoredResult& result, std::int64_t now) {
    // A daily result with day 86400 becomes watchable at 172800, the first second of the next day.
    return result.origin != Origin::Daily || now >= PeriodEnd(Period::Day, result.day);
}

std::unique_ptr<Storage> OpenStorage(const std::string& db, const StorageSettings& settings) {
    // The prefixes are matched exactly, in lower case; any other spelling is taken as a file path.
    if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
        return OpenPostgresStorage(db, settings);
    return OpenSqliteStorage(db, settings);
}

std::unique_ptr<Storage> OpenStorage(const std::string& db, int connections) {
    StorageSettings settings;
    settings.connections = connections;
    return OpenStorage(db, settings);
}

} // namespace scoreserver
