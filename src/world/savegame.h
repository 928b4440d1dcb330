// The saved game: a game in progress written just before the program restarts itself and
// read back by the new process when its engine starts.
//
// Small files of fixed-size records (see save_records.h): the counters, the places of the
// eight scenery tiles, the buildings or wagons, the props, the terrorists, the hero, the
// armor and the charge, and the bonuses; and the game's run recording so far
// (world/run_file.h). The flames are not kept: the fires start burning again.
//
// Writing: the new files replace the old ones as one set (save_store.h), so a crash or a
// power cut at any moment leaves the whole old game or the whole new one.
// Reading: every file is read and checked before the world is touched, so a saved game
// that cannot be read whole builds nothing.
#pragma once

#include "world/save_bytes.h"
#include "world/save_store.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class World;

// What the saved game keeps beside the world: the high-score entry under way at the game's
// end, its place in the table and the name typed so far.
struct SavedEntry {
    int32_t Position = 0;
    uint8_t NameLength = 0;
    std::array<char, 10> Name{};
};

// The save files as the world would be written now, in memory; with `recording`, the run
// recording too (packing it is the dearest part).
SaveFileSet EncodeSaveFiles(World& P, const SavedEntry& entry, bool recording = true);
// The bytes of those files, the recording left out, in the set's order, taken into a
// digest: made straight from the world, with no file put together.
void DigestSavedGame(World& P, HashWriter& digest);

// Writes the world to the save files. False (with a line on standard error) when they
// could not be committed; then no saved game is left to be restored by mistake.
bool SaveGame(World& P, const SavedEntry& entry);

// Rebuilds the level from the save files into the empty world that SetUpWorld made, and
// gives back the entry kept with it. Nothing, with the world left as it was, when the saved
// game is missing or damaged. levelCleared: the game was saved between two levels, whose
// coming start makes the next level's objects. `tick` is the time on the game's clock the
// game is read back at (its recording notes it).
// What shows a saved game as it is read back: told when the hero is made anew, and where
// the level start makes the HUD (after a train level's bonuses, before the rest).
enum class RestoreStep : uint8_t { Hero, Hud };
using RestoreShown = std::function<void(RestoreStep)>;

std::optional<SavedEntry> LoadGame(World& P, bool levelCleared, uint32_t tick,
                                   const RestoreShown& shown = {});

// LoadGame from file contents instead of the folder (a replay reads its own game back so),
// and the check alone (for the fuzzers). Whatever level the world holds goes first, and the
// hero is made anew, as in a new copy of the program; the recording in the files goes on.
std::optional<SavedEntry> LoadGameFrom(World& P, const SaveFileSet& files, bool levelCleared,
                                       uint32_t tick, const RestoreShown& shown = {});
bool SavedGameReadable(const SaveFileSet& files);
