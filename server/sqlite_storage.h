#pragma once

#include "storage.h"

namespace scoreserver {

// One connection in WAL mode with full syncs, shared locking so that other processes may
// read, back up and change the file while it runs; writes that arrive together are
// committed together. A serving process holds a lock of its own beside the file, so that
// two servers never share one (their check values and limits live in memory).
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path,
                                           const StorageSettings& settings);

} // namespace scoreserver
