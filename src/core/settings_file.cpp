/*
 * Turns the settings, the restart record and the window size into fixed-length byte records and
 * back. Each encoder and its decoder rely on the same byte positions, so a field moved in one must
 * move in the other. A decoder checks the length first, fills a local value, and returns nothing
 * when a checked field is out of range. The two file writers encode and then share WriteRecord,
 * while window sizes are only converted here.
 */
#include "core/settings_file.h"

#include "core/game_state.h"

namespace {

constexpr int kMinWindowSide = 100, kMaxWindowSide = 16384;

bool IsFlag(uint8_t v) {
    return v <= 1;
}

bool WriteRecord(FileOps& ops, const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    if (WriteFileAtomic(ops, file, bytes)) return true;
    Complain(file, "could not be written");
    return false;
}

} // namespace

std::array<uint8_t, kSettingsSize> EncodeSettings(const TSettings& s) {
    std::array<uint8_t, kSettingsSize> b{};
    b[0] = s.Windowed;
    b[1] = s.SoundOn;
    b[2] = s.MusicOn;
    b[3] = s.CountryLength;
    // Slots past CountryLength are written too, which keeps the record's layout fixed whatever the
    // text's length.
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
    // The exact length makes the fixed indices below valid; a shorter or longer record is refused.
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
    // Reserved is not part of the check: its byte passes through, and EncodeSettings writes it
    // back.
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
    // SavedState holds a state number rather than a flag, so KnownState judges it. Restarted is
    // left out, so no value of it can reject a record.
    bool ok = IsFlag(r.StartShown) && KnownState(r.SavedState) && IsFlag(r.SavedInMenus) &&
              IsFlag(r.OpenHomePage) && IsFlag(r.OpenScoresPage);
    if (!ok) return std::nullopt;
    return r;
}

std::array<uint8_t, kWindowSizeRecordSize> EncodeWindowSize(engine::WindowSize size) {
    // Low byte first: 1280 x 720 becomes 0, 5, 208, 2. The limits on a side are applied on
    // decoding, not here.
    const auto w = static_cast<uint16_t>(size.width), h = static_cast<uint16_t>(size.height);
    return {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8)};
}

std::optional<engine::WindowSize> DecodeWindowSize(std::span<const uint8_t> b) {
    if (b.size() != kWindowSizeRecordSize) return std::nullopt;
    // Bytes widen to int before the shift, so 0 and 5 give 0 + 1280. Two bytes can reach 65535,
    // hence the range check that follows.
    engine::WindowSize size{b[0] | (b[1] << 8), b[2] | (b[3] << 8)};
    for (int side : {size.width, size.height})
        if (side < kMinWindowSide || side > kMaxWindowSide) return std::nullopt;
    return size;
}

std::optional<TSettings> ReadSettingsFile(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file, kSettingsSize);
    if (!bytes) return std::nullopt;
    return DecodeSettings(*bytes);
}

bool WriteSettingsFile(FileOps& ops, const std::filesystem::path& file, const TSettings& s) {
    return WriteRecord(ops, file, EncodeSettings(s));
}

bool WriteRestartRecordFile(FileOps& ops, const std::filesystem::path& file,
                            const TRestartRecord& r) {
    return WriteRecord(ops, file, EncodeRestartRecord(r));
}
