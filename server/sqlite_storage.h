#pragma once

#include "storage.h"

namespace scoreserver {

// One connection in WAL mode that holds the file for this process alone; writes that arrive
// together are committed together.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path);

} // namespace scoreserver
