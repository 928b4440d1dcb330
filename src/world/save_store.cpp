#include "world/save_store.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kJournalTag[4] = {'K', 'S', 'J', '1'};
constexpr char kWideJournalTag[4] = {'K', 'S', 'J', '2'};
// Every set holds these; bld.dat and vgn.dat come and go with the level kind.
constexpr uint16_t kRequiredFiles = 1u << kGameDat | 1u << kBackDat | 1u << kFrontDat |
                                    1u << kPropDat | 1u << kEnemyDat | 1u << kHeroDat;

std::filesystem::path In(const std::filesystem::path& folder, const char* name) {
    return folder / name;
}

std::filesystem::path Staged(const std::filesystem::path& folder, size_t i) {
    auto p = In(folder, kSaveFileNames[i]);
    p += ".new";
    return p;
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// Renames the staged files of the set in `present` into place and removes the files it
// lacks; then the journal goes. Each step can be repeated: a file already renamed has no
// staged copy any more.
bool Finish(FileOps& ops, const std::filesystem::path& folder, uint16_t present) {
    for (size_t i = 0; i < kSaveFileCount; ++i) {
        const bool held = present & (1u << i);
        if (held && Exists(Staged(folder, i)) &&
            !ops.Rename(Staged(folder, i), In(folder, kSaveFileNames[i])))
            return false;
        if (!held && !ops.Remove(In(folder, kSaveFileNames[i]))) return false;
    }
    // The names must be on the disk before the journal that would redo them is gone.
    return ops.Sync(folder) && ops.Remove(In(folder, kSaveJournalName)) && ops.Sync(folder);
}

// Removes what an uncommitted save left; with `forget`, the old game too.
void RollBack(FileOps& ops, const std::filesystem::path& folder, bool forget) {
    auto tmp = In(folder, kSaveJournalName);
    tmp += ".tmp";
    ops.Remove(tmp);
    for (size_t i = 0; i < kSaveFileCount; ++i) ops.Remove(Staged(folder, i));
    if (forget) ops.Remove(In(folder, kSaveFileNames[kGameDat]));
}

} // namespace

std::vector<uint8_t> EncodeSaveJournal(uint16_t present) {
    // A set without a recording keeps the journal older copies of the game can finish.
    const bool wide = present >> 8;
    const char* tag = wide ? kWideJournalTag : kJournalTag;
    std::vector<uint8_t> b(tag, tag + sizeof kJournalTag);
    b.push_back(static_cast<uint8_t>(present));
    if (wide) b.push_back(static_cast<uint8_t>(present >> 8));
    return b;
}

std::optional<uint16_t> DecodeSaveJournal(std::span<const uint8_t> bytes) {
    uint16_t present = 0;
    if (bytes.size() == sizeof kJournalTag + 1 &&
        std::memcmp(bytes.data(), kJournalTag, sizeof kJournalTag) == 0) {
        present = bytes[sizeof kJournalTag];
    } else if (bytes.size() == sizeof kWideJournalTag + 2 &&
               std::memcmp(bytes.data(), kWideJournalTag, sizeof kWideJournalTag) == 0) {
        present = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
        // Written only for a set with a recording.
        if (!(present >> 8)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if ((present & kRequiredFiles) != kRequiredFiles || present >> kSaveFileCount)
        return std::nullopt;
    return present;
}

bool RecoverSaveFiles(FileOps& ops, const std::filesystem::path& folder) {
    const auto journal = In(folder, kSaveJournalName);
    if (!Exists(journal)) {
        RollBack(ops, folder, false);
        return true;
    }
    auto bytes = ReadFileBytes(journal, 16);
    auto present = bytes ? DecodeSaveJournal(*bytes) : std::nullopt;
    if (!present) {
        // Which files are new cannot be told: neither game is certain to be whole.
        Complain(journal, "is damaged; the saved game is dropped");
        RollBack(ops, folder, true);
        return ops.Remove(journal);
    }
    if (Finish(ops, folder, *present)) return true;
    Complain(journal, "could not be finished; the saved game is not read");
    return false;
}

bool CommitSaveFiles(FileOps& ops, const std::filesystem::path& folder, const SaveFileSet& files) {
    // A journal left by an earlier save must not be finished with this save's files.
    if (!RecoverSaveFiles(ops, folder)) return false;
    uint16_t present = 0;
    bool staged = true;
    for (size_t i = 0; i < kSaveFileCount && staged; ++i) {
        if (!files[i]) continue;
        present |= static_cast<uint16_t>(1u << i);
        staged = ops.Write(Staged(folder, i), *files[i]) && ops.Sync(Staged(folder, i));
    }
    // The staged names reach the disk before the journal that points at them.
    staged = staged && ops.Sync(folder);
    auto journal = In(folder, kSaveJournalName);
    auto tmp = journal;
    tmp += ".tmp";
    const auto record = EncodeSaveJournal(present);
    staged = staged && ops.Write(tmp, record) && ops.Sync(tmp);
    if (!staged || !ops.Rename(tmp, journal)) {
        RollBack(ops, folder, true);
        Complain(In(folder, kSaveFileNames[kGameDat]),
                 "and the other saved-game files could not be written");
        return false;
    }
    // Committed: from here on a failure only leaves the rest to the next start.
    if (!ops.Sync(folder) || !Finish(ops, folder, present))
        Complain(journal, "is left for the next start to finish the saved game");
    return true;
}
