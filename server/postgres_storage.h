#pragma once

#include "storage.h"

namespace scoreserver {

// `connections` libpq connections to the database at `url`, each with its statements
// prepared once.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url, int connections);

} // namespace scoreserver
