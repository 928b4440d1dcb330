// The jump key: a jump on the frame it goes down, from a stand or a walk, with the crouch of
// a jump by Up; in the air Left and Right steer as they always do.
#include "core/keys.h"
#include "play_fixture.h"

#include <functional>
#include <vector>

namespace {

using namespace scan;

class JumpKey : public PlayHero {
  protected:
    // The jump key goes down before the next frame and up after it.
    void TapJump() {
        Press(Space);
        Frame();
        Release(Space);
    }

    // The hero's height in each of `frames` frames, the first one run after `start`.
    std::vector<long double> Heights(const std::function<void()>& start, int frames) {
        std::vector<long double> ys;
        start();
        for (int i = 0; i < frames; ++i) {
            if (i > 0) Frame();
            ys.push_back(H().Y);
        }
        return ys;
    }

    // How far right the hero has come, in tenths: scrolled, or walked toward the line.
    int32_t Progress() { return H().ScrollDistance - H().LineOffset; }
};

// The jump key's jump is Up's without the hold: the crouch shows in the frame of the press,
// and from there every frame's height is the one of a jump by Up from its crouch on.
TEST_F(JumpKey, AStandingJumpIsUpsFromTheCrouchOnAndLeavesTheGroundInTheNinthFrame) {
    const long double ground = H().Y;
    const auto byJump = Heights([&] { TapJump(); }, 80);
    EXPECT_EQ(H().Y, ground);
    Frame(10); // the landing crouch is over
    const auto byUp = Heights(
        [&] {
            Press(Up);
            Frame(5); // the crouch shows in the fifth
            Release(Up);
        },
        80);
    ASSERT_EQ(H().Y, ground);
    EXPECT_EQ(byJump, byUp);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(byJump[size_t(i)], ground) << "frame " << i + 1;
    EXPECT_GT(byJump[8], ground) << "off the ground in the ninth frame";
    EXPECT_EQ(H().X, 0);
}

// From a walk, the press stops the walk for the crouch; in the air Right carries the hero on
// at the air step, and once down it walks on.
TEST_F(JumpKey, AJumpFromAWalkGoesOnRightThroughTheAirAndWalksOnAfter) {
    const long double ground = H().Y;
    Press(Right);
    Frame(10);
    ASSERT_EQ(H().Walking, 1);
    TapJump();
    EXPECT_EQ(H().JumpCrouch, 1);
    EXPECT_EQ(H().Walking, 0);
    EXPECT_FALSE(E().sound(P->Assets.StepSound).playing);
    int frames = 1;
    while (!H().Rising && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 8) << "the crouch of any jump";
    EXPECT_EQ(H().Y, ground);
    int airFrames = 0;
    while (!H().LandCrouch && airFrames < 200) {
        const int32_t before = Progress();
        Frame();
        ++airFrames;
        EXPECT_EQ(Progress(), before + 4) << "air frame " << airFrames;
        if (airFrames == 1) {
            EXPECT_GT(H().Y, ground) << "off the ground in the ninth frame";
        }
    }
    EXPECT_EQ(airFrames, 41); // as high and as long as any jump
    EXPECT_EQ(H().Y, ground);
    Frame(8);
    EXPECT_EQ(H().Walking, 1);
    const int32_t walking = Progress();
    Frame();
    EXPECT_EQ(Progress(), walking + 2);
}

// The jump goes with the press: a key held on does not jump again, nor does a press in the
// air, while lying or in the pause after standing up.
TEST_F(JumpKey, OnlyAPressOnFootJumps) {
    Press(Space);
    Frame();
    EXPECT_EQ(H().JumpCrouch, 1);
    int takeOffs = 0;
    for (int i = 0; i < 150; ++i) {
        const bool rising = H().Rising;
        Frame();
        if (H().Rising && !rising) ++takeOffs;
    }
    EXPECT_EQ(takeOffs, 1) << "held on";
    Release(Space);

    // In the air, at the top of a jump.
    TapJump();
    Frame(20);
    ASSERT_TRUE(H().Rising || H().Falling);
    TapJump();
    EXPECT_EQ(H().JumpCrouch, 0);

    // Lying.
    Frame(60);
    Press(Down);
    Frame();
    ASSERT_EQ(H().Lying, 1);
    TapJump();
    EXPECT_EQ(H().JumpCrouch, 0);
    EXPECT_EQ(H().Lying, 1);

    // Standing up again, the hero waits five frames.
    Release(Down);
    Frame();
    ASSERT_LT(H().StandCooldown, 5);
    TapJump();
    EXPECT_EQ(H().JumpCrouch, 0);
    Frame(5);
    TapJump();
    EXPECT_EQ(H().JumpCrouch, 1);
}

// Down pressed with the jump key: the take-off wins, as with Up.
TEST_F(JumpKey, APressWithDownTakesOffInsteadOfLying) {
    Press(Down);
    TapJump();
    EXPECT_EQ(H().JumpCrouch, 1);
    EXPECT_EQ(H().Lying, 0);
}

} // namespace
