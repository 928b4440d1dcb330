// korvanta-scores admin: the operator's actions on a database that servers may be using.
#pragma once

#include "options.h"
#include "storage.h"

#include <cstdio>

namespace scoreserver {

// Runs one action, prints its outcome on `out` and logs it on standard error and in the
// database's admin log; the exit code.
int RunAdmin(Storage& storage, const AdminCommand& command, std::int64_t now, std::FILE* out);

} // namespace scoreserver
