#pragma once

#include "storage.h"

namespace scoreserver {

// One writing connection (writes are serialised in the process; the busy time-out covers
// other processes on the same file) and `readers` reading connections, in WAL mode.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, int readers);

} // namespace scoreserver
