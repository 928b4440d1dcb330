#include "world/check_hash.h"

#include "world/save_bytes.h"
#include "world/savegame.h"
#include "world/world.h"

namespace {

// FNV-1a, 64 bits.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(std::span<const uint8_t> bytes) {
        for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    }
};

} // namespace

uint64_t WorldCheckHash(World& P) {
    Fnv fnv;
    // What the saved game keeps, without its recording (which the hash goes into).
    const SaveFileSet files = EncodeSaveFiles(P, {}, false);
    for (const auto& file : files)
        if (file) fnv.Add(*file);
    RecordWriter w;
    w.U32(P.Game.LevelsBuilt);
    w.U32(P.Game.Reloads);
    fnv.Add(w.Bytes());
    return fnv.h;
}
