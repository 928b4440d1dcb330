// data/settings.dat (20 bytes), data/boss.dat (6 bytes) and data/window.dat (4 bytes):
// readers and writers side by side, field by field, little-endian.
#pragma once

#include "core/settings.h"
#include "core/shell.h"
#include "engine/context.h"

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

// The window's size the player left it at: width and height, 16 bits each. Kept apart from
// the settings, whose 20 bytes other copies of the game read.
constexpr size_t kWindowSizeRecordSize = 4;
std::array<uint8_t, kWindowSizeRecordSize> EncodeWindowSize(engine::Engine::WindowSize size);
// Nothing when the bytes are not one record or a side is outside 100..16384.
std::optional<engine::Engine::WindowSize> DecodeWindowSize(std::span<const uint8_t> bytes);
// When the program ends with a window: its size, if it changed.
void SaveWindowSize(Program& p);

// The settings in a file, or nothing when it is missing or damaged; changes nothing.
std::optional<TSettings> ReadSettingsFile(const std::filesystem::path& file);

// At form creation: the settings (created with the defaults when missing), the window's
// size, the controls, the high-score table, then the restart record, which is read and
// deleted. A damaged file is kept aside as <name>.bad and the defaults are used.
void LoadStartupFiles(Program& p);
