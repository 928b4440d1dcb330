// The play keys of the player's choosing and the two loudness levels, kept in
// data/controls.dat beside the settings. Menus keep their own keys whatever is bound here;
// only the hero, the fire sounds and the pause read these bindings.
#pragma once

#include "core/files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

enum ControlAction : uint8_t {
    caLeft,
    caRight,
    caUp,   // aim up; held alone, jump
    caJump, // jump at once, standing or walking
    caDown, // lie
    caHold, // stay in place while aiming
    caFire,
    caCharge, // charge and release the ball
    caPause,
    caCount,
};

constexpr int kKeysPerAction = 2;
constexpr uint8_t kMaxLevel = 10; // loudness steps; 0 is "off" in settings.dat

struct TControls {
    // Scan codes, 0 for an empty second key. A key belongs to one action at most.
    std::array<std::array<uint8_t, kKeysPerAction>, caCount> Keys{};
    // The loudness while sound or music is on, 1..kMaxLevel.
    uint8_t SoundLevel = kMaxLevel, MusicLevel = kMaxLevel;
    // 1: the screen shakes on explosions and on the hero's hits; 0: it stands still.
    uint8_t ScreenShake = 1;
    bool operator==(const TControls&) const = default;
};

// The hero's keys of the original game, with X as a second key for the charge (most
// laptops have no keypad) and Space for the jump.
TControls DefaultControls();

// Binds key to the action's slot. When another slot already holds the key, that slot
// takes the key this slot held, so no key is lost and none serves two actions. False,
// changing nothing, when that would leave the other action without a key.
bool BindKey(TControls& c, ControlAction action, int slot, uint8_t key);

// data/controls.dat: "KCTL", format version, the two levels, the screen shake (from
// version 2 on), the action count, then two key bytes per action in ControlAction order.
// Versions 1 (without the shake: on) and 2 are still read; their eight actions have no
// jump, which gets its default keys (or, where another action holds Space, the first
// letter key none holds).
constexpr uint8_t kControlsVersion = 3;
constexpr uint8_t kControlsV2Actions = caCount - 1;
constexpr size_t kControlsV1Size = 4 + 1 + 2 + 1 + kControlsV2Actions * kKeysPerAction;
constexpr size_t kControlsV2Size = kControlsV1Size + 1;
constexpr size_t kControlsSize = 4 + 1 + 2 + 1 + 1 + caCount * kKeysPerAction;
// Always the current version.
std::vector<uint8_t> EncodeControls(const TControls& c);
// Nothing for bytes that are not exactly one record of a known version with sound values.
std::optional<TControls> DecodeControls(std::span<const uint8_t> bytes);

constexpr const char* kControlsFile = "data/controls.dat";

// The file's record, or nothing when it cannot be read or is not one.
std::optional<TControls> ReadControlsFile(const std::filesystem::path& file);
// False (with a line on standard error) when the file could not be written.
bool WriteControlsFile(FileOps& ops, const std::filesystem::path& file, const TControls& c);
