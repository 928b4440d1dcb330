#include "core/controls.h"

#include "core/files.h"
#include "core/program.h"
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

constexpr const char* kControlsFile = "data/controls.dat";
constexpr uint8_t kMagic[4] = {'K', 'C', 'T', 'L'};

bool IsLevel(uint8_t v) {
    return v >= 1 && v <= kMaxLevel;
}

// Every key bound once, and every action has a first key.
bool KeysSound(const TControls& c) {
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

} // namespace

TControls DefaultControls() {
    TControls c;
    c.Keys[caLeft] = {203, 0};
    c.Keys[caRight] = {205, 0};
    c.Keys[caUp] = {200, 0};
    c.Keys[caDown] = {208, 0};
    c.Keys[caHold] = {44, 0};    // Z
    c.Keys[caFire] = {29, 157};  // either Ctrl
    c.Keys[caCharge] = {82, 45}; // keypad 0, X
    c.Keys[caPause] = {197, 0};
    return c;
}

bool BindKey(TControls& c, ControlAction action, int slot, uint8_t key) {
    if (action >= caCount || slot < 0 || slot >= kKeysPerAction || key == 0) return false;
    TControls bound = c;
    uint8_t& target = bound.Keys[action][size_t(slot)];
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

bool ActionHeld(const TControls& c, ControlAction action) {
    return std::ranges::any_of(c.Keys[action], [](uint8_t k) { return k && iKeyDown(k); });
}

bool ActionClicked(const TControls& c, ControlAction action) {
    return std::ranges::any_of(c.Keys[action], [](uint8_t k) { return k && iKeyClick(k); });
}

std::vector<uint8_t> EncodeControls(const TControls& c) {
    std::vector<uint8_t> b(std::begin(kMagic), std::end(kMagic));
    b.push_back(kControlsVersion);
    b.push_back(c.SoundLevel);
    b.push_back(c.MusicLevel);
    b.push_back(caCount);
    for (const auto& keys : c.Keys) b.insert(b.end(), keys.begin(), keys.end());
    return b;
}

std::optional<TControls> DecodeControls(std::span<const uint8_t> b) {
    if (b.size() != kControlsSize || !std::equal(std::begin(kMagic), std::end(kMagic), b.begin()))
        return std::nullopt;
    if (b[4] != kControlsVersion || b[7] != caCount) return std::nullopt;
    TControls c;
    c.SoundLevel = b[5];
    c.MusicLevel = b[6];
    size_t at = 8;
    for (auto& keys : c.Keys)
        for (uint8_t& k : keys) k = b[at++];
    if (!IsLevel(c.SoundLevel) || !IsLevel(c.MusicLevel) || !KeysSound(c)) return std::nullopt;
    return c;
}

void ApplyVolumes(Program& p) {
    p.engine.setVolumes(float(p.Controls.SoundLevel) / kMaxLevel,
                        float(p.Controls.MusicLevel) / kMaxLevel);
}

void ApplyPadKeys(Program& p) {
    using engine::PadInput;
    constexpr uint8_t kEsc = 1, kEnter = 28, kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
    engine::PadKeys keys{};
    auto set = [&keys](PadInput input, uint8_t key) { keys[size_t(input)] = key; };
    const uint8_t s = p.GameState();
    const bool play = s == gsPlaying || s == gsPaused || s == gsLevelIntro || s == gsLevelStart;
    auto first = [&p](ControlAction a) { return p.Controls.Keys[a][0]; };
    const uint8_t up = play ? first(caUp) : kUp, down = play ? first(caDown) : kDown;
    const uint8_t left = play ? first(caLeft) : kLeft, right = play ? first(caRight) : kRight;
    // The d-pad and the stick move alike.
    const std::tuple<PadInput, PadInput, uint8_t> moves[] = {
        {PadInput::Up, PadInput::StickUp, up},
        {PadInput::Down, PadInput::StickDown, down},
        {PadInput::Left, PadInput::StickLeft, left},
        {PadInput::Right, PadInput::StickRight, right},
    };
    for (const auto& [pad, stick, key] : moves) {
        set(pad, key);
        set(stick, key);
    }
    set(PadInput::Back, kEsc);
    if (play) {
        set(PadInput::A, up);
        set(PadInput::B, down);
        set(PadInput::X, first(caFire));
        set(PadInput::RightTrigger, first(caFire));
        set(PadInput::RightShoulder, first(caCharge));
        set(PadInput::LeftTrigger, first(caHold));
        set(PadInput::Start, first(caPause));
    } else {
        set(PadInput::A, kEnter);
        set(PadInput::B, kEsc);
    }
    p.engine.setPadKeys(keys);
}

void LoadControls(Program& p) {
    const auto file = p.SavePath(kControlsFile);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        auto bytes = ReadFileBytes(file, kControlsSize);
        if (auto c = bytes ? DecodeControls(*bytes) : std::nullopt) {
            p.Controls = *c;
            ApplyVolumes(p);
            return;
        }
        MoveAside(file);
        std::fprintf(stderr, "korvanta: %s is damaged; kept as .bad, using the default controls\n",
                     file.c_str());
    }
    p.Controls = DefaultControls();
    ApplyVolumes(p);
    WriteControls(p);
}

bool WriteControls(Program& p) {
    const auto file = p.SavePath(kControlsFile);
    const auto bytes = EncodeControls(p.Controls);
    if (WriteFileAtomic(p.Files(), file, bytes)) return true;
    std::fprintf(stderr, "korvanta: %s could not be written\n", file.c_str());
    return false;
}
