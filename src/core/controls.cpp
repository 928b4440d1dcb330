#include "core/controls.h"

#include "core/keys.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>

namespace {

constexpr uint8_t kMagic[4] = {'K', 'C', 'T', 'L'};

bool IsLevel(uint8_t v) {
    return v >= 1 && v <= kMaxLevel;
}

// Every key bound once, and every action has a first key.
bool KeysSound(const TControls& c) {
    // One flag per possible uint8_t value, so no key can index outside the array. Zeros are
    // skipped, since several actions may have an empty second slot.
    std::array<bool, 256> used{};
    for (const auto& keys : c.Keys) {
        if (keys[0] == 0) return false;
        for (uint8_t k : keys) {
            if (k == 0) continue;
            if (used[k]) return false;
            used[k] = true;
        }
    }
    return true;
}

bool Holds(const TControls& c, uint8_t key) {
    for (const auto& keys : c.Keys)
        for (uint8_t k : keys)
            if (k == key) return true;
    return false;
}

// The jump's key for keys chosen before there was a jump: Space, unless another action
// holds it; then the first letter key in keyboard order that none holds (eight actions
// hold at most sixteen keys, so one is always left).
uint8_t FreeJumpKey(const TControls& c) {
    if (!Holds(c, scan::Space)) return scan::Space;
    constexpr std::pair<uint8_t, uint8_t> kLetterRows[] = {{16, 25}, {30, 38}, {44, 50}};
    for (const auto& [first, last] : kLetterRows)
        for (uint8_t k = first; k <= last; ++k)
            if (!Holds(c, k)) return k;
    return 0;
}

} // namespace

TControls DefaultControls() {
    TControls c;
    c.Keys[caLeft] = {scan::Left, 0};
    c.Keys[caRight] = {scan::Right, 0};
    c.Keys[caUp] = {scan::Up, 0};
    c.Keys[caJump] = {scan::Space, 0};
    c.Keys[caDown] = {scan::Down, 0};
    c.Keys[caHold] = {scan::Z, 0};
    c.Keys[caFire] = {scan::LCtrl, scan::RCtrl};
    c.Keys[caCharge] = {scan::Pad0, scan::X};
    c.Keys[caPause] = {scan::Pause, 0};
    return c;
}

// With the default keys, binding 29 to caHold's slot 0 gives {29, 0} and leaves caFire {44, 157}.
// Binding it to caHold's empty slot 1 leaves caFire {0, 157}, which becomes {157, 0}. Binding 203
// to caRight's slot 1 would leave caLeft {0, 0}, so that returns false.
bool BindKey(TControls& c, ControlAction action, int slot, uint8_t key) {
    if (action >= caCount || slot < 0 || slot >= kKeysPerAction || key == 0) return false;
    TControls bound = c;
    uint8_t& target = bound.Keys[action][size_t(slot)];
    // This runs before target gets the new key, because the other slot takes target's old value.
    for (auto& keys : bound.Keys)
        for (uint8_t& k : keys)
            if (k == key && &k != &target) k = target;
    target = key;
    // A first key emptied by the swap takes the action's second one.
    for (auto& keys : bound.Keys)
        if (keys[0] == 0) std::swap(keys[0], keys[1]);
    // An empty slot has nothing to give back: the action the key came from keeps it
    // when it has no other.
    if (!KeysSound(bound)) return false;
    c = bound;
    return true;
}

std::vector<uint8_t> EncodeControls(const TControls& c) {
    std::vector<uint8_t> b(std::begin(kMagic), std::end(kMagic));
    b.push_back(kControlsVersion);
    b.push_back(c.SoundLevel);
    b.push_back(c.MusicLevel);
    b.push_back(c.ScreenShake);
    b.push_back(caCount);
    for (const auto& keys : c.Keys) b.insert(b.end(), keys.begin(), keys.end());
    return b;
}

std::optional<TControls> DecodeControls(std::span<const uint8_t> b) {
    if (b.size() < 5 || !std::equal(std::begin(kMagic), std::end(kMagic), b.begin()))
        return std::nullopt;
    const uint8_t version = b[4];
    if (!(version == 1 && b.size() == kControlsV1Size) &&
        !(version == 2 && b.size() == kControlsV2Size) &&
        !(version == 3 && b.size() == kControlsSize))
        return std::nullopt;
    TControls c;
    size_t at = 5;
    c.SoundLevel = b[at++];
    c.MusicLevel = b[at++];
    if (version >= 2) c.ScreenShake = b[at++];
    if (version >= 3) {
        if (b[at++] != caCount) return std::nullopt;
        for (auto& keys : c.Keys)
            for (uint8_t& k : keys) k = b[at++];
    } else {
        if (b[at++] != kControlsV2Actions) return std::nullopt;
        for (int a = 0; a < caCount; ++a) {
            if (a == caJump) continue;
            for (uint8_t& k : c.Keys[size_t(a)]) k = b[at++];
        }
        c.Keys[caJump] = {FreeJumpKey(c), 0};
    }
    if (!IsLevel(c.SoundLevel) || !IsLevel(c.MusicLevel) || c.ScreenShake > 1 || !KeysSound(c))
        return std::nullopt;
    return c;
}

std::optional<TControls> ReadControlsFile(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file, kControlsSize);
    return bytes ? DecodeControls(*bytes) : std::nullopt;
}

bool WriteControlsFile(FileOps& ops, const std::filesystem::path& file, const TControls& c) {
    if (WriteFileAtomic(ops, file, EncodeControls(c))) return true;
    Complain(file, "could not be written");
    return false;
}
