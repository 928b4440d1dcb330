/*
 * Saves the ended recording as an encoded run file, and takes it back only when it decodes, has
 * ended and claims the caller's score.
 */
#include "world/last_run.h"

#include "core/files.h"
#include "world/run_file.h"
#include "world/world.h"

bool WriteLastRun(World& P) {
    if (!P.Run.Has() || P.Run.Recording()) return false;
    const auto file = P.SavePath(kLastRunFile);
    if (WriteFileAtomic(P.Files(), file, EncodeRunFile(P.Run.Run()))) return true;
    Complain(file, "could not be written");
    return false;
}

bool ReadLastRun(World& P, int32_t score) {
    const auto bytes = ReadFileBytes(P.SavePath(kLastRunFile), kRunMostFileBytes);
    if (!bytes) return false;
    auto read = DecodeRunFile(*bytes);
    // A run still marked Going is refused even when its score matches.
    if (!read.run || read.run->end == RunEnd::Going || read.run->claimedScore != score)
        return false;
    P.Run.Resume(std::move(*read.run));
    return true;
}
