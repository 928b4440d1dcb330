// The hero played with a game controller and with keys of the player's choosing.
#include "core/controls.h"
#include "core/keys.h"
#include "core/play_keys.h"
#include "play_fixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace scan;
using engine::PadAxis;
using engine::PadInput;

constexpr int kPad = 7;
constexpr int F = 33, X = 45;

class ControlsPlay : public PlayHero {
  protected:
    void SetUp() override {
        PlayHero::SetUp();
        ApplyPadKeys(P->engine, P->Controls, true); // what every frame ends with
    }

    // The hero's height over the frames of a jump started by `press`, let go 100 ms on.
    std::vector<long double> JumpHeights(const std::function<void(bool)>& press) {
        std::vector<long double> ys;
        press(true);
        for (int i = 0; i < 7; ++i) {
            Frame();
            ys.push_back(H().Y);
        }
        press(false);
        for (int i = 0; i < 150; ++i) {
            Frame();
            ys.push_back(H().Y);
        }
        return ys;
    }

    size_t FlyingShots() {
        size_t n = 0;
        for (auto* pool : {&H().MissilesA, &H().MissilesB, &H().MissilesC, &H().MissilesE})
            n += Flying(*pool).size();
        return n;
    }
};

// A pad plugged in during play: its A jumps exactly as the jump key does and its d-pad's up
// exactly as Up does, frame by frame.
TEST_F(ControlsPlay, APadPluggedInDuringPlayJumpsWithAAsTheJumpKeyAndWithUpAsUp) {
    const long double ground = H().Y;
    const struct {
        int key;
        PadInput input;
    } cases[] = {{Space, PadInput::A}, {Up, PadInput::Up}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto byKey = JumpHeights([&](bool down) { down ? Press(c.key) : Release(c.key); });
        ASSERT_GT(*std::max_element(byKey.begin(), byKey.end()), ground + 5);
        ASSERT_EQ(H().Y, ground);

        E().padAdded(kPad);
        auto byPad = JumpHeights([&](bool down) { E().padButton(kPad, c.input, down); });
        EXPECT_EQ(byPad, byKey);
    }
}

TEST_F(ControlsPlay, TheStickInsideItsDeadZoneDoesNothing) {
    E().padAdded(kPad);
    const long double x = H().X, y = H().Y;
    const auto scrolled = H().ScrollDistance;
    E().padAxis(kPad, PadAxis::LeftX, 0.25f);
    E().padAxis(kPad, PadAxis::LeftY, -0.25f);
    Frame(40);
    EXPECT_EQ(H().X, x);
    EXPECT_EQ(H().ScrollDistance, scrolled);
    EXPECT_EQ(H().Y, y);
    EXPECT_EQ(H().JumpCrouch, 0);
    EXPECT_EQ(iKeyDown(Right), 0);
    EXPECT_EQ(iKeyDown(Up), 0);
    // Pushed all the way it walks as the arrow does (at the middle the street scrolls).
    E().padAxis(kPad, PadAxis::LeftX, 1.0f);
    Frame(10);
    EXPECT_EQ(H().ScrollDistance, scrolled + 20);
}

TEST_F(ControlsPlay, FireOnFAndChargeOnXAndCtrlFiresNoMore) {
    TControls& c = P->Controls;
    ASSERT_TRUE(BindKey(c, caFire, 0, F));
    ASSERT_TRUE(BindKey(c, caCharge, 0, X));
    EXPECT_EQ(c.Keys[caCharge][1], Pad0); // X came from the second column: swapped

    Press(LCtrl);
    Frame();
    Release(LCtrl);
    Frame(30);
    EXPECT_EQ(FlyingShots(), 0u);

    Press(F);
    Frame();
    Release(F);
    EXPECT_EQ(FlyingShots(), 1u);

    Press(X);
    Frame(60);
    EXPECT_GT(H().Charge, 0);
    Release(X);
    Frame();
    EXPECT_EQ(H().Charge, 0);
    EXPECT_EQ(Flying(H().MissilesS).size(), 1u);
}

// The pad's fire and charge buttons follow the bindings: X stands for the first fire key.
TEST_F(ControlsPlay, PadButtonsFollowTheBoundKeys) {
    ASSERT_TRUE(BindKey(P->Controls, caFire, 0, F));
    ApplyPadKeys(P->engine, P->Controls, true);
    E().padAdded(kPad);
    E().padButton(kPad, PadInput::X, true);
    EXPECT_EQ(iKeyDown(F), 1);
    EXPECT_EQ(iKeyDown(LCtrl), 0);
    Frame();
    E().padButton(kPad, PadInput::X, false);
    EXPECT_EQ(FlyingShots(), 1u);
    EXPECT_EQ(iKeyDown(F), 0);
}

} // namespace
