// The settings record (data/settings.dat, 20 bytes), the restart record (data/boss.dat,
// 6 bytes) and the window's size (data/window.dat, 4 bytes): readers and writers side by
// side, field by field, little-endian, and the files they live in.
#pragma once

#include "core/files.h"
#include "core/settings.h"
#include "engine/types.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

constexpr size_t kSettingsSize = 20;
constexpr size_t kRestartRecordSize = 6;
constexpr const char* kSettingsFile = "data/settings.dat";
constexpr const char* kRestartFile = "data/boss.dat";
constexpr const char* kWindowSizeFile = "data/window.dat";

std::array<uint8_t, kSettingsSize> EncodeSettings(const TSettings& s);
// Nothing when the bytes are not exactly one record or a field is out of its range.
std::optional<TSettings> DecodeSettings(std::span<const uint8_t> bytes);

std::array<uint8_t, kRestartRecordSize> EncodeRestartRecord(const TRestartRecord& r);
std::optional<TRestartRecord> DecodeRestartRecord(std::span<const uint8_t> bytes);

// The window's size the player left it at: width and height, 16 bits each. Kept apart from
// the settings, whose 20 bytes other copies of the game read.
constexpr size_t kWindowSizeRecordSize = 4;
std::array<uint8_t, kWindowSizeRecordSize> EncodeWindowSize(engine::WindowSize size);
// Nothing when the bytes are not one record or a side is outside 100..16384.
std::optional<engine::WindowSize> DecodeWindowSize(std::span<const uint8_t> bytes);

// The settings in a file, or nothing when it is missing or damaged; changes nothing.
std::optional<TSettings> ReadSettingsFile(const std::filesystem::path& file);

// A record replaces its file whole; false, with a line on standard error, when it could not.
bool WriteSettingsFile(FileOps& ops, const std::filesystem::path& file, const TSettings& s);
bool WriteRestartRecordFile(FileOps& ops, const std::filesystem::path& file,
                            const TRestartRecord& r);
