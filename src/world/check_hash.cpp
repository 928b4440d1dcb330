#include "world/check_hash.h"

#include "world/save_bytes.h"
#include "world/savegame.h"
#include "world/world.h"

uint64_t WorldCheckHash(World& P) {
    // What the saved game keeps, without its recording (which the hash goes into), then the
    // counts of levels built and games read back, in one FNV-1a digest.
    HashWriter digest;
    DigestSavedGame(P, digest);
    digest.U32(P.Game.LevelsBuilt);
    digest.U32(P.Game.Reloads);
    return digest.Output().Digest();
}
