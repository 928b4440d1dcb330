#include "app/settings_files.h"

#include "core/controls.h"
#include "core/files.h"
#include "core/program.h"
#include "scores/result_file.h"
#include "scores/table_ops.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSettingsFile = "data/settings.dat";
constexpr const char* kRestartFile = "data/boss.dat";
constexpr const char* kWindowSizeFile = "data/window.dat";
constexpr int kMinWindowSide = 100, kMaxWindowSide = 16384;

bool IsFlag(uint8_t v) {
    return v <= 1;
}

void Complain(const std::filesystem::path& file, const char* what) {
    std::fprintf(stderr, "korvanta: %s %s\n", file.c_str(), what);
}

} // namespace

std::array<uint8_t, kSettingsSize> EncodeSettings(const TSettings& s) {
    std::array<uint8_t, kSettingsSize> b{};
    b[0] = s.Windowed;
    b[1] = s.SoundOn;
    b[2] = s.MusicOn;
    b[3] = s.CountryLength;
    for (size_t i = 0; i < s.Country.size(); ++i) b[4 + i] = static_cast<uint8_t>(s.Country[i]);
    b[14] = static_cast<uint8_t>(s.BossKey & 0xFF);
    b[15] = static_cast<uint8_t>(s.BossKey >> 8);
    b[16] = s.BossShift;
    b[17] = s.BossAlt;
    b[18] = s.BossCtrl;
    b[19] = s.Reserved;
    return b;
}

std::optional<TSettings> DecodeSettings(std::span<const uint8_t> b) {
    if (b.size() != kSettingsSize) return std::nullopt;
    TSettings s;
    s.Windowed = b[0];
    s.SoundOn = b[1];
    s.MusicOn = b[2];
    s.CountryLength = b[3];
    for (size_t i = 0; i < s.Country.size(); ++i) s.Country[i] = static_cast<char>(b[4 + i]);
    s.BossKey = static_cast<uint16_t>(b[14] | (b[15] << 8));
    s.BossShift = b[16];
    s.BossAlt = b[17];
    s.BossCtrl = b[18];
    s.Reserved = b[19];
    // Scan codes are one byte; the flags are flipped with 1 - x, so anything but 0 and 1
    // would go astray.
    bool ok = IsFlag(s.Windowed) && IsFlag(s.SoundOn) && IsFlag(s.MusicOn) &&
              s.CountryLength <= s.Country.size() && s.BossKey >= 1 && s.BossKey <= 255 &&
              IsFlag(s.BossShift) && IsFlag(s.BossAlt) && IsFlag(s.BossCtrl);
    if (!ok) return std::nullopt;
    return s;
}

std::array<uint8_t, kRestartRecordSize> EncodeRestartRecord(const TRestartRecord& r) {
    return {r.StartShown, r.SavedState,   r.SavedInMenus,
            r.Restarted,  r.OpenHomePage, r.OpenScoresPage};
}

std::optional<TRestartRecord> DecodeRestartRecord(std::span<const uint8_t> b) {
    if (b.size() != kRestartRecordSize) return std::nullopt;
    TRestartRecord r;
    r.StartShown = b[0];
    r.SavedState = b[1];
    r.SavedInMenus = b[2];
    r.Restarted = b[3]; // carries no meaning in the file
    r.OpenHomePage = b[4];
    r.OpenScoresPage = b[5];
    bool ok = IsFlag(r.StartShown) && KnownState(r.SavedState) && IsFlag(r.SavedInMenus) &&
              IsFlag(r.OpenHomePage) && IsFlag(r.OpenScoresPage);
    if (!ok) return std::nullopt;
    return r;
}

std::array<uint8_t, kWindowSizeRecordSize> EncodeWindowSize(engine::Engine::WindowSize size) {
    const auto w = static_cast<uint16_t>(size.width), h = static_cast<uint16_t>(size.height);
    return {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8)};
}

std::optional<engine::Engine::WindowSize> DecodeWindowSize(std::span<const uint8_t> b) {
    if (b.size() != kWindowSizeRecordSize) return std::nullopt;
    engine::Engine::WindowSize size{b[0] | (b[1] << 8), b[2] | (b[3] << 8)};
    for (int side : {size.width, size.height})
        if (side < kMinWindowSide || side > kMaxWindowSide) return std::nullopt;
    return size;
}

std::optional<TSettings> ReadSettingsFile(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file, kSettingsSize);
    if (!bytes) return std::nullopt;
    return DecodeSettings(*bytes);
}

bool WriteSettings(Program& p, const TSettings& s) {
    TSettings out = s;
    // While the hide key keeps the game silent, the player's own sound settings are saved.
    if (p.SoundSuspended == 1) {
        out.SoundOn = p.SavedSoundOn;
        out.MusicOn = p.SavedMusicOn;
    }
    if (p.config.windowedOverride && out.Windowed == *p.config.windowedOverride)
        out.Windowed = p.StoredWindowed;
    auto file = p.SavePath(kSettingsFile);
    auto bytes = EncodeSettings(out);
    if (!WriteFileAtomic(p.Files(), file, bytes)) {
        Complain(file, "could not be written");
        return false;
    }
    return true;
}

bool WriteRestartRecordFile(Program& p) {
    auto file = p.SavePath(kRestartFile);
    auto bytes = EncodeRestartRecord(p.RestartRecord);
    if (!WriteFileAtomic(p.Files(), file, bytes)) {
        Complain(file, "could not be written");
        return false;
    }
    return true;
}

bool WriteRestartRecord(Program& p, uint8_t shown) {
    p.RestartRecord.StartShown = shown;
    p.RestartRecord.SavedState = p.GameState();
    p.RestartRecord.SavedInMenus = p.InMenus;
    // After the game's end, where no saved game carries the score, it goes beside the record.
    if (!WriteFinishedResult(p)) return false;
    return WriteRestartRecordFile(p);
}

namespace {

void LoadSettings(Program& p) {
    auto file = p.SavePath(kSettingsFile);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (auto s = ReadSettingsFile(file)) {
            p.Settings = *s;
            return;
        }
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, using the default settings");
    }
    p.Settings = TSettings{};
    WriteSettings(p, p.Settings);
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
    ChangeState(p, record->SavedState);
    p.InMenus = record->SavedInMenus;
    p.RestartRecord.Restarted = 1;
    // The game's end comes back with the result beside the record and without a world, or
    // from the saved game with its world; with neither it cannot be resumed.
    if (HasFlag(p.GameState(), kGameEnd) && !LoadFinishedResult(p) &&
        !InGameStates(p.GameState())) {
        ChangeState(p, gsMainMenu);
        p.InMenus = 1;
    }
    // Left behind, the record would bring every later start back into this state.
    if (!std::filesystem::remove(file, ec)) Complain(file, "could not be deleted");
}

} // namespace

void LoadStartupFiles(Program& p) {
    std::error_code ec;
    std::filesystem::create_directories(p.SavePath("data"), ec);
    LoadSettings(p);
    p.StoredWindowed = p.Settings.Windowed;
    if (p.config.windowedOverride) p.Settings.Windowed = *p.config.windowedOverride;
    LoadWindowSize(p);
    LoadControls(p);
    LoadHighScores(p);
    LoadRestartRecord(p);
}

void SaveWindowSize(Program& p) {
    if (p.config.backend != engine::Backend::Sdl) return;
    auto file = p.SavePath(kWindowSizeFile);
    auto bytes = EncodeWindowSize(p.engine.windowSize());
    auto stored = ReadFileBytes(file, kWindowSizeRecordSize);
    if (stored && std::equal(stored->begin(), stored->end(), bytes.begin(), bytes.end())) return;
    if (!WriteFileAtomic(p.Files(), file, bytes)) Complain(file, "could not be written");
}
