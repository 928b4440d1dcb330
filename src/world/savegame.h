// The saved game: a game in progress written just before the program restarts itself and
// read back by the new process when its engine starts.
//
// Eight small files of fixed-size records (see save_records.h): the counters, the places
// of the eight scenery tiles, the buildings or wagons, the props, the terrorists and the
// hero. Bonuses and flames are not kept; a train level gets a fresh set of bonuses.
//
// Writing: the new files replace the old ones as one set (save_store.h), so a crash or a
// power cut at any moment leaves the whole old game or the whole new one.
// Reading: every file is read and checked before the world is touched, so a saved game
// that cannot be read whole builds nothing.
#pragma once

#include "world/save_store.h"

class Program;

// Writes the world to the save files. False (with a line on standard error) when they
// could not be committed; then no saved game is left to be restored by mistake.
bool SaveGame(Program& P);

// Rebuilds the level from the save files into the empty world that SetUpWorld made. False,
// with the world left as it was, when the saved game is missing or damaged.
bool LoadGame(Program& P);

// LoadGame from file contents instead of the folder, and the check alone (for the fuzzers).
bool LoadGameFrom(Program& P, const SaveFileSet& files);
bool SavedGameReadable(const SaveFileSet& files);

// Puts SaveGame and LoadGame into the program's world seam.
void InstallSaveGame(Program& P);
