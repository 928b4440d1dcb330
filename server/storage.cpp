/*
 * Picks the storage backend by the prefix of the database string; the SQLite branch ignores the
 * connection count, since it keeps one connection.
 */
#include "storage.h"

#include "postgres_storage.h"
#include "sqlite_storage.h"

namespace scoreserver {

std::unique_ptr<Storage> OpenStorage(const std::string& db, int connections) {
    if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
        return OpenPostgresStorage(db, connections);
    return OpenSqliteStorage(db);
}

} // namespace scoreserver
