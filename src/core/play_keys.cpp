/*
 * Reads keys through the player's bindings and passes the player's volumes and gamepad mapping to
 * the engine. ActionHeld and ActionClicked accept any key bound to an action, while ApplyPadKeys
 * gives each pad input a single key code, taken from the action's first slot during play. That
 * mapping is built from the bindings at the time of the call, so it has to be applied again when
 * they change or when play starts or ends.
 */
#include "core/play_keys.h"

#include "core/keys.h"
#include "engine/context.h"

#include <algorithm>
#include <tuple>

namespace {

bool EitherDown(int a, int b) {
    return iKeyDown(a) || iKeyDown(b);
}

} // namespace

int ModifierSet() {
    return (EitherDown(scan::LShift, scan::RShift) ? modShift : 0) |
           (EitherDown(scan::LAlt, scan::RAlt) ? modAlt : 0) |
           (EitherDown(scan::LCtrl, scan::RCtrl) ? modCtrl : 0);
}

int LowestClickedKey() {
    for (int code = 1; code <= 255; ++code)
        if (iKeyClick(code)) return code;
    return 0;
}

bool EitherClicked(int a, int b) {
    return iKeyClick(a) || iKeyClick(b);
}

bool ActionHeld(const TControls& c, ControlAction action) {
    // A slot holding 0 has no key bound and is skipped before the engine is asked.
    return std::ranges::any_of(c.Keys[action], [](uint8_t k) { return k && iKeyDown(k); });
}

bool ActionClicked(const TControls& c, ControlAction action) {
    return std::ranges::any_of(c.Keys[action], [](uint8_t k) { return k && iKeyClick(k); });
}

void ApplyVolumes(engine::Engine& e, const TControls& c) {
    // The levels become float before the division; whole-number division would turn a level below
    // the maximum into 0.
    e.setVolumes(float(c.SoundLevel) / kMaxLevel, float(c.MusicLevel) / kMaxLevel);
}

void ApplyPadKeys(engine::Engine& e, const TControls& c, bool play) {
    using engine::PadInput;
    // Starts as all zeros, so inputs not set below, such as X and the triggers outside play, keep
    // code 0.
    engine::PadKeys keys{};
    auto set = [&keys](PadInput input, int key) { keys[size_t(input)] = uint8_t(key); };
    auto first = [&c](ControlAction a) { return c.Keys[a][0]; };
    const int up = play ? first(caUp) : scan::Up, down = play ? first(caDown) : scan::Down;
    const int left = play ? first(caLeft) : scan::Left;
    const int right = play ? first(caRight) : scan::Right;
    // The d-pad and the stick move alike.
    const std::tuple<PadInput, PadInput, int> moves[] = {
        {PadInput::Up, PadInput::StickUp, up},
        {PadInput::Down, PadInput::StickDown, down},
        {PadInput::Left, PadInput::StickLeft, left},
        {PadInput::Right, PadInput::StickRight, right},
    };
    for (const auto& [pad, stick, key] : moves) {
        set(pad, key);
        set(stick, key);
    }
    set(PadInput::Back, scan::Esc);
    // B changes meaning with the mode: it repeats the down key in play and acts as Esc elsewhere.
    if (play) {
        set(PadInput::A, first(caJump));
        set(PadInput::B, down);
        set(PadInput::X, first(caFire));
        set(PadInput::RightTrigger, first(caFire));
        set(PadInput::RightShoulder, first(caCharge));
        set(PadInput::LeftTrigger, first(caHold));
        set(PadInput::Start, first(caPause));
    } else {
        set(PadInput::A, scan::Enter);
        set(PadInput::B, scan::Esc);
    }
    e.setPadKeys(keys);
}
