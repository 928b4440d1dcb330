#include "storage.h"

#include "postgres_storage.h"
#include "sqlite_storage.h"

#include <chrono>

namespace scoreserver {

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
