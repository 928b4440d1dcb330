/*
 * Decides when a period's results are final and stores its archive at that point. ReadArchive does
 * so on demand and KeepSettledArchives in bulk, both through Settled and Storage::KeepArchive,
 * whose result tells whether this call was the one that stored it.
 */
#include "archive.h"

namespace scoreserver {

bool Settled(Storage& storage, Period kind, std::int64_t start, std::int64_t now,
             std::int64_t settleSeconds) {
    // With an end of 1000 and 600 settling seconds, the period can settle from 1600 on. The queue
    // is asked about only once that time has come.
    const std::int64_t end = PeriodEnd(kind, start);
    return now - settleSeconds >= end && !storage.RunsQueuedBetween(start, end);
}

ArchiveRead ReadArchive(Storage& storage, Period kind, std::int64_t start, bool verified,
                        std::int64_t now, std::int64_t settleSeconds) {
    // A day has one board only, so `verified` is forced on to ask for that variant whatever the
    // caller passed.
    verified = verified || kind == Period::Day;
    ArchiveRead read;
    read.kept = storage.ArchiveKept(kind, start);
    if (!read.kept && Settled(storage, kind, start, now, settleSeconds)) {
        // Another process may keep it at the same moment: then this one keeps nothing.
        read.keptNow = storage.KeepArchive(kind, start, now);
        read.kept = true;
    }
    if (read.kept) {
        read.results = storage.KeptArchive(kind, start, verified);
        return read;
    }
    read.results = kind == Period::Day
                       ? storage.DailyBoard(start, kArchivePlaces)
                       : storage.Best({kind, start, "", kArchivePlaces, verified, true});
    return read;
}

int KeepSettledArchives(Storage& storage, std::int64_t before, std::int64_t now,
                        std::int64_t settleSeconds) {
    int kept = 0;
    // Unsettled periods are passed over, and one that another process kept first is not counted.
    for (const auto& [kind, start] : storage.Unarchived(before))
        if (Settled(storage, kind, start, now, settleSeconds))
            kept += storage.KeepArchive(kind, start, now) ? 1 : 0;
    return kept;
}

} // namespace scoreserver
