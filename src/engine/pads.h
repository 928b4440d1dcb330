// Game controllers as a second keyboard: each input of the pad last used holds down the
// key it stood for when it was pressed. Sticks and triggers press and let go with a little
// hysteresis, so a stick resting near its dead zone's edge does not chatter, and a held
// stick presses once, as a held key does.
#pragma once

#include "engine/context.h"
#include "engine/keymap.h"

#include <array>
#include <set>

namespace engine {

struct InputState;

struct PadState {
    PadKeys keys{};
    std::set<int> plugged;
    int active = -1;
    static constexpr size_t kInputs = size_t(PadInput::Count);
    std::array<bool, kInputs> down{};
    std::array<uint8_t, kInputs> pressedKey{}; // the key each held input stands for
    std::array<int, kKeyCount> holds{};        // pad inputs holding each key down

    void added(int pad);
    void removed(InputState& in, int pad);
    void button(InputState& in, int pad, PadInput input, bool isDown);
    void axis(InputState& in, int pad, PadAxis axis, float value);
    bool held(int key) const { return holds[size_t(key)] > 0; }

  private:
    void use(InputState& in, int pad);
    void set(InputState& in, PadInput input, bool isDown);
    void releaseAll(InputState& in);
};

} // namespace engine
