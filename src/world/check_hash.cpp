#include "world/check_hash.h"

#include "world/actors/bonus.h"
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
    const SaveFileSet files = EncodeSaveFiles(P, {});
    for (size_t i = 0; i < kSaveFileCount; ++i)
        if (i != kRunDat && files[i]) fnv.Add(*files[i]);
    RecordWriter w;
    const TGame& G = P.Game;
    w.I32(G.GetArmor());
    w.U32(G.LevelsBuilt);
    w.U32(G.Reloads);
    for (const auto& b : G.Bonuses) {
        for (uint8_t flag : {b->Active, b->Flying, b->Falling, b->Collectable, b->Taken})
            w.U8(flag);
        w.Ext(b->X);
        w.Ext(b->Y);
    }
    fnv.Add(w.Bytes());
    return fnv.h;
}
