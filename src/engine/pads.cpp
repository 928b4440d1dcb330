/*
 * Turns button and axis events from game pads into held keys, for one active pad at a time. Button
 * and axis events go through use(), which makes their pad the active one and lets go of whatever
 * the previous pad held, and then through set(), which changes one input and the count of inputs
 * holding its key. The Engine functions at the end forward to this state.
 */
#include "engine/pads.h"

#include "engine/impl.h"

namespace engine {
namespace {

// A stick counts as pushed past 0.5 and as let go below 0.3: the dead zone is everything
// under 0.3. Triggers press past half way.
constexpr float kStickPress = 0.5f, kStickRelease = 0.3f;
constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.35f;

} // namespace

void PadState::added(int pad) {
    plugged.insert(pad);
}

void PadState::removed(InputState& in, int pad) {
    plugged.erase(pad);
    if (pad == active) {
        releaseAll(in);
        active = -1;
    }
}

void PadState::use(InputState& in, int pad) {
    plugged.insert(pad);
    if (pad == active) return;
    releaseAll(in);
    active = pad;
}

// Goes through set() rather than clearing the arrays, so that each held input also gives back its
// count in holds.
void PadState::releaseAll(InputState& in) {
    for (size_t i = 0; i < kInputs; ++i) set(in, PadInput(i), false);
}

void PadState::set(InputState& in, PadInput input, bool isDown) {
    const auto i = size_t(input);
    if (down[i] == isDown) return;
    down[i] = isDown;
    if (isDown) {
        const uint8_t key = keys[i];
        // The key is kept from the press, so an input pressed before setPadKeys() changes the
        // mapping still lets go of the key it put down.
        pressedKey[i] = key;
        if (key == 0) return;
        // Only the first hold makes a key pending. With two inputs on one key, the second press
        // just takes holds from 1 to 2, and the key stays down until both let go.
        if (!in.held[key] && holds[key] == 0) in.pending[key] = true;
        ++holds[key];
    } else {
        const uint8_t key = pressedKey[i];
        pressedKey[i] = 0;
        if (key != 0 && holds[key] > 0) --holds[key];
    }
}

void PadState::button(InputState& in, int pad, PadInput input, bool isDown) {
    if (input >= PadInput::Count) return;
    // A release from another pad must not make that pad active; its inputs were let go when this
    // one took over.
    if (!isDown && pad != active) return;
    use(in, pad);
    set(in, input, isDown);
}

void PadState::axis(InputState& in, int pad, PadAxis axis, float value) {
    auto pushed = [&](PadInput input, float amount, float press, float release) {
        const bool was = down[size_t(input)];
        // A stick at 0.4 stays pushed if it already was (above 0.3) but does not start a push (not
        // above 0.5).
        return was ? amount > release : amount > press;
    };
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    const float press = trigger ? kTriggerPress : kStickPress;
    const float release = trigger ? kTriggerRelease : kStickRelease;
    // Another pad's small drift inside its dead zone does not take over.
    if (pad != active && (value > -press && value < press)) return;
    // Comes before pushed() is worked out: a change of pad clears down, so the new pad is measured
    // against the press threshold.
    use(in, pad);
    switch (axis) {
    case PadAxis::LeftX:
        set(in, PadInput::StickLeft, pushed(PadInput::StickLeft, -value, press, release));
        set(in, PadInput::StickRight, pushed(PadInput::StickRight, value, press, release));
        break;
    case PadAxis::LeftY:
        set(in, PadInput::StickUp, pushed(PadInput::StickUp, -value, press, release));
        set(in, PadInput::StickDown, pushed(PadInput::StickDown, value, press, release));
        break;
    case PadAxis::LeftTrigger:
        set(in, PadInput::LeftTrigger, pushed(PadInput::LeftTrigger, value, press, release));
        break;
    case PadAxis::RightTrigger:
        set(in, PadInput::RightTrigger, pushed(PadInput::RightTrigger, value, press, release));
        break;
    }
}

void Engine::padAdded(int pad) {
    impl_->pads.added(pad);
}
void Engine::padRemoved(int pad) {
    impl_->pads.removed(impl_->input, pad);
}
void Engine::padButton(int pad, PadInput input, bool down) {
    impl_->pads.button(impl_->input, pad, input, down);
}
void Engine::padAxis(int pad, PadAxis axis, float value) {
    impl_->pads.axis(impl_->input, pad, axis, value);
}
void Engine::setPadKeys(const PadKeys& keys) {
    impl_->pads.keys = keys;
}
int Engine::padCount() const {
    return int(impl_->pads.plugged.size());
}

} // namespace engine
