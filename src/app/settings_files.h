// data/settings.dat (20 bytes) and data/boss.dat (6 bytes): readers and writers side by
// side, field by field, little-endian.
#pragma once

#include "core/settings.h"
#include "core/shell.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

class Program;

constexpr size_t kSettingsSize = 20;
constexpr size_t kRestartRecordSize = 6;

std::array<uint8_t, kSettingsSize> EncodeSettings(const TSettings& s);
// Nothing when the bytes are not exactly one record or a field is out of its range.
std::optional<TSettings> DecodeSettings(std::span<const uint8_t> bytes);

std::array<uint8_t, kRestartRecordSize> EncodeRestartRecord(const TRestartRecord& r);
std::optional<TRestartRecord> DecodeRestartRecord(std::span<const uint8_t> bytes);

// The settings in a file, or nothing when it is missing or damaged; changes nothing.
std::optional<TSettings> ReadSettingsFile(const std::filesystem::path& file);

// At form creation: the settings (created with the defaults when missing), the
// controls, the high-score table, then the restart record, which is read and deleted. A damaged
// file is kept aside as <name>.bad and the defaults are used.
void LoadStartupFiles(Program& p);
