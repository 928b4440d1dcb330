// Where the world table lives. One small interface, two implementations (an embedded SQLite
// file, or PostgreSQL shared by several server processes); the schema and its version are
// the same in both, and every statement is prepared with its values bound as parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace scoreserver {

// Times are whole seconds since the Unix epoch, taken from the service's clock.
struct StoredResult {
    std::string name;
    std::string country;
    std::int64_t score = 0;
    std::int64_t at = 0;
};

struct TableQuery {
    std::int64_t since = 0; // results at or after this time
    std::string country;    // empty: every country; otherwise compared without case
    int limit = 100;
};

// A database that cannot be opened, read or written.
struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Storage {
  public:
    virtual ~Storage() = default;
    // Remembers a freshly issued check value; now and then (at least every 64 calls) forgets
    // those issued before `forgetBefore`, which keeps the table small.
    virtual void IssueCheck(const std::string& p, std::int64_t now, std::int64_t forgetBefore) = 0;
    // Spends p if it was issued at or after `issuedSince` and not spent yet, and stores the
    // result with it in one transaction; false (nothing stored) if p cannot be spent.
    virtual bool SpendCheckAndStore(const std::string& p, std::int64_t issuedSince,
                                    const StoredResult& result) = 0;
    // The best results: higher score first, the earlier of equal scores first.
    virtual std::vector<StoredResult> Best(const TableQuery& query) = 0;
    virtual std::int64_t ResultCount() = 0;
    // Grows with every result this process stores, so a page built earlier can tell it is old.
    virtual std::uint64_t Generation() const = 0;
};

inline constexpr int kSchemaVersion = 1;

// "postgresql://..." or "postgres://..." opens PostgreSQL with up to `connections`
// connections; anything else is the path of a SQLite file, which one server process holds
// alone. Creates the schema on first use.
std::unique_ptr<Storage> OpenStorage(const std::string& db, int connections);

} // namespace scoreserver
