#include "storage.h"

#include "digest.h"
#include "postgres_storage.h"
#include "sqlite_storage.h"

#include <array>
#include <cctype>
#include <chrono>

namespace scoreserver {

namespace {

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

std::string NameKey(std::string_view name) {
    std::string key;
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string anonymous;
    for (char c : kAnonymousName)
        anonymous += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key == anonymous ? std::string() : key;
}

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
        start = today - days{(weekday{today}.c_encoding() + 6) % 7};
        break;
    case Period::Month: {
        year_month_day date{today};
        start = sys_days{date.year() / date.month() / 1};
        break;
    }
    case Period::All:
        return 0;
    }
    return duration_cast<seconds>(start.time_since_epoch()).count();
}

std::unique_ptr<Storage> OpenStorage(const std::string& db, const StorageSettings& settings) {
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
