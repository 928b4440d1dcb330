// korvanta-scores admin: the operator's actions on a database that servers may be using.
#pragma once

#include "options.h"
#include "storage.h"

#include <cstdio>

namespace scoreserver {

// Runs one action, prints its outcome on `out` and logs it on standard error and in the
// database's admin log; the exit code.
int RunAdmin(Storage& storage, const AdminCommand& command, std::int64_t now, std::FILE* out);

// `admin key FILE`, which needs no database: makes the service's signing key in FILE (mode
// 0600) unless it holds one, and prints its public half; the exit code.
int RunKeyAdmin(const std::string& file, std::FILE* out);

} // namespace scoreserver
