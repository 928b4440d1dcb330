/*
 * Carries out --export-player and --import-player, which move a player's key between the save
 * folder and a file. Both decode the key before anything is written, so a file that is no key
 * changes nothing, and both return the process's exit status. Import also sets the key it replaces
 * aside and drops the game number that belonged to it.
 */
#include "app/player_transfer.h"

#include "core/files.h"
#include "core/hex.h"
#include "scores/game_numbers.h"
#include "scores/player_key.h"

#include <iostream>
#include <optional>

namespace {

// Gives nothing both for a file that cannot be read and for bytes that are no key, so the callers
// have one message for the two.
std::optional<scores::PlayerKey> ReadKey(const std::filesystem::path& file) {
    const auto bytes = ReadFileBytes(file, scores::kPlayerKeyFileSize);
    return bytes ? scores::PlayerKey::Decode(*bytes) : std::nullopt;
}

int Fail(const std::string& why) {
    std::cerr << "korvanta: " << why << "\n";
    return 1;
}

// The start of the public key, enough for the player to tell keys apart.
std::string Called(const scores::PlayerKey& key) {
    return HexOf(key.Public()).substr(0, 16);
}

} // namespace

int ExportPlayer(const std::filesystem::path& saveRoot, const std::filesystem::path& to) {
    const auto file = saveRoot / scores::kPlayerKeyFile;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return Fail("there is no player key in " + file.parent_path().string() +
                    " yet: the game makes one at its first start");
    const auto key = ReadKey(file);
    if (!key) return Fail(file.string() + " is not a player key");
    if (!WriteFileAtomic(RealFiles(), to, key->Encode(), true))
        return Fail("cannot write " + to.string());
    std::cout << "korvanta: player " << Called(*key) << " written to " << to.string()
              << " (readable by you alone; keep it secret)\n";
    return 0;
}

int ImportPlayer(const std::filesystem::path& saveRoot, const std::filesystem::path& from) {
    const auto key = ReadKey(from);
    if (!key)
        return Fail(from.string() + " is not a player key (" +
                    std::to_string(scores::kPlayerKeyFileSize) + " bytes, as " +
                    "--export-player writes it)");
    const auto file = saveRoot / scores::kPlayerKeyFile;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (std::filesystem::exists(file, ec)) {
        // The same key again ends here, before the rename, so an earlier .old and the game number
        // on hand stay as they are. An existing file that does not decode is set aside like any
        // other.
        if (const auto old = ReadKey(file); old && old->Public() == key->Public()) {
            std::cout << "korvanta: player " << Called(*key) << " is this machine's already\n";
            return 0;
        }
        auto kept = file;
        kept += ".old";
        std::filesystem::rename(file, kept, ec);
        // Stopping here leaves the old key under its own name; going on would write over it.
        if (ec) return Fail("cannot keep the old key as " + kept.string() + ": " + ec.message());
    }
    if (!WriteFileAtomic(RealFiles(), file, key->Encode(), true))
        return Fail("cannot write " + file.string());
    // The game number on hand was issued to the key replaced.
    RealFiles().Remove(saveRoot / scores::kGameNumberFile);
    std::cout << "korvanta: player " << Called(*key) << " is this machine's player now";
    if (std::filesystem::exists(file.string() + ".old", ec))
        std::cout << "; the key it replaces is kept as " << file.string() << ".old";
    std::cout << "\n";
    return 0;
}
