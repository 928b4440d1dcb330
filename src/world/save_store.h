// The saved game on disk: nine files in the data folder, replaced together.
//
// A save first stages every new file as <name>.new and flushes it, then writes the journal
// save.journal (which files the new set holds) with one atomic rename: that rename is the
// moment the new game becomes the saved one. Only then are the staged files renamed over
// the old ones, the files the new set lacks removed, and the journal deleted. Whoever finds
// a journal later (the next start, the next save) finishes those steps; staged files
// without a journal are a save that never happened and are removed. So after a crash or a
// power cut at any moment the folder holds the whole old game or the whole new one.
#pragma once

#include "core/files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

// The files of a saved game, in the order they are written.
enum SaveFileIndex {
    kGameDat,
    kBackDat,
    kFrontDat,
    kBuildingDat,
    kWagonDat,
    kPropDat,
    kEnemyDat,
    kHeroDat,
    kRunDat, // the game's run recording so far
    kSaveFileCount
};
inline constexpr std::array<const char*, kSaveFileCount> kSaveFileNames = {
    "game.dat", "bp.dat", "fp.dat",   "bld.dat", "vgn.dat",
    "FPT.dat",  "E.dat",  "hero.dat", "run.dat"};
inline constexpr const char* kSaveJournalName = "save.journal";

// One saved game's file contents by index; an empty entry is a file the set does not hold
// (only the buildings, the wagons and the run recording may be missing).
using SaveFileSet = std::array<std::optional<std::vector<uint8_t>>, kSaveFileCount>;

// The journal: "KSJ1" and one byte with bit i set when the set holds file i; a set with a
// run recording (bit 8) has "KSJ2" and two bytes, low byte first.
std::vector<uint8_t> EncodeSaveJournal(uint16_t present);
std::optional<uint16_t> DecodeSaveJournal(std::span<const uint8_t> bytes);

// Makes `files` the saved game in `folder`. True once the new game is committed, even if
// finishing it is left to the next start. False, with no saved game left at all, when it
// could not be committed: an older game must not come back in place of this one.
bool CommitSaveFiles(FileOps& ops, const std::filesystem::path& folder, const SaveFileSet& files);

// Finishes a committed save or removes the remains of one that never was. False when a
// committed save could not be finished; the folder must not be read then.
bool RecoverSaveFiles(FileOps& ops, const std::filesystem::path& folder);
