/*
 * Brings the player's stored files into the Program at start, and writes the window size back. The
 * loaders here treat a missing file as normal and a damaged one as something to move aside and
 * report, then go on with defaults. LoadStartupFiles fixes the order: the folder comes first, as
 * the loaders may write into it, and the settings are read before this run's window mode is laid
 * over them.
 */
#include "app/settings_files.h"

#include "app/program.h"
#include "core/controls.h"
#include "core/files.h"
#include "core/play_keys.h"
#include "core/settings_file.h"
#include "menus/player_files.h"
#include "menus/player_games.h"
#include "menus/table_ops.h"

#include <algorithm>

namespace {

void LoadSettings(Program& p) {
    auto file = p.SavePath(kSettingsFile);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (auto s = ReadSettingsFile(file)) {
            p.Settings = *s;
            return;
        }
        // Moved first, so that writing the defaults below does not destroy the damaged file.
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, using the default settings");
    }
    p.Settings = TSettings{};
    WriteSettings(p, p.Settings);
}

// The file, or the defaults (written) when it is missing; a damaged file is kept aside.
void LoadControls(Program& p) {
    const auto file = p.SavePath(kControlsFile);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (auto c = ReadControlsFile(file)) {
            p.Controls = *c;
            ApplyVolumes(p.engine, p.Controls);
            return;
        }
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, using the default controls");
    }
    p.Controls = DefaultControls();
    ApplyVolumes(p.engine, p.Controls);
    WriteControls(p);
}

void LoadWindowSize(Program& p) {
    auto file = p.SavePath(kWindowSizeFile);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    auto bytes = ReadFileBytes(file, kWindowSizeRecordSize);
    auto size = bytes ? DecodeWindowSize(*bytes) : std::nullopt;
    if (!size) {
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, the window opens at 800 x 600");
        return;
    }
    p.engine.setWindowSize(*size);
}

void LoadRestartRecord(Program& p) {
    auto file = p.SavePath(kRestartFile);
    std::error_code ec;
    // Cleared before the early returns, so that 1 is left only when a record was read.
    p.RestartRecord.Restarted = 0;
    if (!std::filesystem::exists(file, ec)) return;
    auto bytes = ReadFileBytes(file, kRestartRecordSize);
    auto record = bytes ? DecodeRestartRecord(*bytes) : std::nullopt;
    if (!record) {
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, starting at the main menu");
        return;
    }
    p.RestartRecord = *record;
    p.StartInState(record->SavedState);
    p.InMenus = record->SavedInMenus;
    // Set after the copy above, which overwrites the whole record, this flag included.
    p.RestartRecord.Restarted = 1;
    // The game's end comes back with the result beside the record and without a world, or
    // from the saved game with its world; with neither it cannot be resumed.
    const uint8_t state = p.GameState();
    // LoadFinishedResult is tried only for a game-end state, and the saved world counts only when
    // it finds nothing.
    if (HasStateFlag(state, kGameEnd) && !LoadFinishedResult(p) && !InGameStates(state)) {
        p.StartInState(gsMainMenu);
        p.InMenus = 1;
        return;
    }
    if (state == gsSending || state == gsConnectFailed) LoadPendingSubmission(p);
}

} // namespace

void LoadStartupFiles(Program& p) {
    std::error_code ec;
    std::filesystem::create_directories(p.SavePath("data"), ec);
    LoadSettings(p);
    // Taken before the override, so the stored mode stays known while Settings holds this run's.
    p.StoredWindowed = p.Settings.Windowed;
    if (p.config.windowedOverride) p.Settings.Windowed = *p.config.windowedOverride;
    LoadWindowSize(p);
    LoadControls(p);
    LoadHighScores(p);
    LoadRestartRecord(p);
    LoadPlayer(p);
}

void SaveWindowSize(Program& p) {
    // Runs on any other backend leave the stored size alone.
    if (p.config.backend != engine::Backend::Sdl) return;
    auto file = p.SavePath(kWindowSizeFile);
    auto bytes = EncodeWindowSize(p.engine.windowSize());
    auto stored = ReadFileBytes(file, kWindowSizeRecordSize);
    // Skips the write when nothing changed; a missing or unreadable file gives no bytes and is
    // written anew.
    if (stored && std::equal(stored->begin(), stored->end(), bytes.begin(), bytes.end())) return;
    if (!WriteFileAtomic(p.Files(), file, bytes)) Complain(file, "could not be written");
}
