#pragma once

#include "storage.h"

namespace scoreserver {

// A pool of libpq connections to the database at `url`, each with its statements prepared
// once, and one more for the health probe.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url,
                                             const StorageSettings& settings);

} // namespace scoreserver
