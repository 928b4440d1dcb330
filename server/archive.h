// The seasons kept (docs/daily.md): each closed day, week and month as it stood once none
// of its results could change any more. A period settles a while after it closes: once the
// time a recording may still come in for its last results has passed and none of its runs
// waits for a verifier. Its archive is kept (built from the tables' own indexes, in one
// statement, and stored) the first time it is asked for after that, or by `admin prune`
// before anything is pruned; until then it is read from the tables as they stand.
#pragma once

#include "storage.h"

#include <cstdint>
#include <vector>

namespace scoreserver {

struct ArchiveRead {
    std::vector<StoredResult> results; // each player's best (a day: the day's board), best first
    bool kept = false;                 // as kept, or as the tables stand (not settled yet)
    bool keptNow = false;              // this read kept it
};

// Whether the period starting at `start` can change no more at `now`.
bool Settled(Storage& storage, Period kind, std::int64_t start, std::int64_t now,
             std::int64_t settleSeconds);

// The archive of a closed period, kept now when it is settled and was not yet. `verified`:
// the verified results' variant (a day has no other).
ArchiveRead ReadArchive(Storage& storage, Period kind, std::int64_t start, bool verified,
                        std::int64_t now, std::int64_t settleSeconds);

// Keeps the archive of every settled period of the results stored before `before`, so that
// pruning them keeps each one's first places; how many it kept.
int KeepSettledArchives(Storage& storage, std::int64_t before, std::int64_t now,
                        std::int64_t settleSeconds);

} // namespace scoreserver
