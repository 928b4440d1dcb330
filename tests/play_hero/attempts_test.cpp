// What one attempt at a level leaves to the next: the hero, his shots and his sounds.
#include "core/keys.h"
#include "play_fixture.h"
#include "world/hero/hero_damage.h"
#include "world/level.h"

#include <algorithm>
#include <functional>

namespace {

using namespace scan;

// Checks that nothing of one attempt survives into the next, whether it ended by ClearLevel, by a
// death or by reaching the end of the level. The using lines make the key and frame helpers
// public, because the moves are plain lambdas outside the class.
class Attempts : public PlayHero {
  public:
    // The moves below drive the hero with these.
    using PlayHero::Frame;
    using PlayHero::Press;
    using PlayHero::Release;
    // Leaves a walking hero in the air: the jump is still under way when this returns.
    void Jump() {
        Press(Up);
        Frame(5);
        Release(Up);
        Frame(10);
    }

  protected:
    void ClearLevelAndStartAgain() {
        ClearLevel(*P);
        StartLevel(false);
    }
    // The state a fresh attempt starts from. Note that StandCooldown rests at 5, not at 0, and
    // that the sum covers six movement flags at once.
    void ExpectStandingStill() {
        THero& h = H();
        EXPECT_EQ(h.JumpStep, 0);
        EXPECT_EQ(h.JumpCrouch, 0);
        EXPECT_EQ(h.LandCrouch, 0);
        EXPECT_EQ(h.CrawlReady, 0);
        EXPECT_EQ(h.CrawlFrames, 0);
        EXPECT_EQ(h.StandCooldown, 5);
        EXPECT_EQ(h.JumpHoldTick, 0u);
        EXPECT_EQ(h.SupportLift, 0);
        EXPECT_EQ(h.Walking + h.Rising + h.Falling + h.Lying + h.Crawling + h.Dying, 0);
        EXPECT_EQ(h.LegsFrame, 1);
        EXPECT_EQ(Shows(HL().SSprite), "data/hsr1.png");
        EXPECT_EQ(Shows(HL().ShSprite), "data/hshr1.png");
        EXPECT_EQ(h.LieFrame, 1);
        EXPECT_FALSE(Visible(HL().SitSprite));
    }
    // Looks at both sides of a shot: the missile must be free again and its sprite hidden, in
    // every one of the five pools.
    void ExpectNoShotInFlight() {
        H().ForEachMissile([&](TMissile& m) { EXPECT_EQ(m.MissileFree, 1); });
        for (const auto* pool :
             {&HL().MissilesA, &HL().MissilesB, &HL().MissilesC, &HL().MissilesE, &HL().MissilesS})
            for (Handle m : *pool) EXPECT_FALSE(Visible(m));
    }
};

// The hero caught in the middle of a move, as the level or the life ends.
struct MidMove {
    const char* name;
    // Runs with Right already held and the hero walking, and must leave him in the middle of the
    // move.
    std::function<void(Attempts&)> act;
};

const MidMove kMoves[] = {
    {"walking", [](Attempts&) {}}, // walking is the start of every case below
    {"rising", [](Attempts& a) { a.Jump(); }},
    {"crouching to jump",
     [](Attempts& a) {
         // The crouch before a jump needs a standing hero, so Right goes up and a frame passes
         // before Up is pressed.
         a.Release(Right);
         a.Frame();
         a.Press(Up);
         a.Frame(5);
     }},
    {"just stood up",
     [](Attempts& a) {
         a.Release(Right);
         a.Frame();
         a.Press(Down);
         // Two frames lying, then one with Down released, which leaves the stand-up cooldown
         // running.
         a.Frame(2);
         a.Release(Down);
         a.Frame();
     }},
    {"lying after a lunge",
     [](Attempts& a) {
         a.Release(Right);
         a.Frame();
         a.Press(Down);
         a.Frame(2);
         // Right pressed while Down is still held makes the lying hero lunge instead of walk.
         a.Press(Right);
         a.Frame(3);
     }},
};

TEST_F(Attempts, TheNextAttemptBeginsStandingStillWhateverTheHeroWasDoing) {
    for (const MidMove& move : kMoves) {
        SCOPED_TRACE(move.name);
        ClearLevelAndStartAgain();
        Press(Right);
        Frame(12); // a few strides: the legs are past frame 1
        move.act(*this);
        // Guards the test itself: a move that left the hero in his starting state would make the
        // checks after ClearLevel pass for nothing.
        ASSERT_TRUE(H().LegsFrame != 1 || H().JumpStep != 0 || H().JumpCrouch ||
                    H().StandCooldown != 5 || H().Lying)
            << "the move left nothing to reset";
        // Keys are let go before the level ends, since a key still held would rightly move the
        // hero in the next attempt.
        Release(Up);
        Release(Down);
        Release(Right);
        ClearLevel(*P);
        ExpectStandingStill();
        // The ground layers stand on the ground again, not a jump's height above it.
        StartLevel(false);
        EXPECT_NEAR(E().sprite(HL().BShSprite).location.y, H().GroundY - 0.75, 1e-5);
        EXPECT_NEAR(E().sprite(HL().ShSprite).location.y, H().GroundY - 1, 1e-5);
        Frame(3);
        EXPECT_EQ(H().Rising + H().JumpCrouch, 0) << "the hero jumped by himself";
    }
}

TEST_F(Attempts, ALifeLostMidJumpLeavesNothingToTheReplay) {
    // With a second life the death ends in LifeLost and a replay, not in GameOver.
    ChangeLives(*P, 2);
    Jump();
    ASSERT_GT(H().JumpStep, 0);
    ChangeEnergy(*P, 1);
    DamageHero(*P, 1);
    for (int i = 0; i < 100 && Playing(); ++i) Frame();
    ASSERT_EQ(outcome, WorldOutcome::LifeLost);
    // No ClearLevel is called here: the end of the death has to reset the hero by itself.
    ExpectStandingStill();
}

TEST_F(Attempts, ShotsInFlightEndWithTheLevel) {
    ChangeWeapon(*P, 1);
    Press(LCtrl);
    Frame(5);
    Release(LCtrl);
    ASSERT_FALSE(Flying(H().MissilesA).empty());
    ClearLevel(*P);
    ExpectNoShotInFlight();
    // In the next attempt nothing of the old volley can hit a terrorist.
    StartLevel(false);
    // Placed 6 ahead at the hero's own height, in the way of any shot left over from the old
    // volley.
    auto& target = AddTerrorist(H().X + 6, H().Y);
    Frame(20);
    EXPECT_TRUE(target.Hits.empty());
}

// The frame that ends the level stops there: with Right and fire held, neither a scroll
// step nor a shot of the old frame reaches the next level.
TEST_F(Attempts, NothingOfTheEndingFrameRunsAfterTheLevelEnds) {
    ChangeWeapon(*P, 1);
    // Close enough to the end of the level that walking reaches it within the 20 frames below.
    H().ScrollDistance = 4958;
    Press(Right);
    Press(LCtrl);
    for (int i = 0; i < 20 && Playing(); ++i) {
        clock.advance(15);
        outcome = UpdateWorld(*P, clock.nowMs(), HeldActions(P->Controls));
    }
    ASSERT_EQ(outcome, WorldOutcome::LevelDone);
    // A scroll step run after the reset would leave a distance here that the next level would
    // start with.
    EXPECT_EQ(H().ScrollDistance, 0);
    EXPECT_EQ(H().LineOffset, 0);
    EXPECT_EQ(H().Walking, 0);
    EXPECT_FLOAT_EQ(P->Assets.CameraPos.x, 0);
    ExpectNoShotInFlight();
    EXPECT_FALSE(Visible(HL().SplashABESprite));
}

TEST_F(Attempts, NoFootstepsAfterALandingWithRightReleased) {
    AddProp<TBox>(0, -8);
    // Stands the hero on top of the box: -8 + 1.2 + 1.9 + 0.05 = -4.85. SupportLift has to match
    // that height, and PlaceLayers moves his sprites to the position set by hand.
    H().Y = -8 + 1.2L + 1.9L + 0.05L;
    H().SupportLift = 3.1L;
    H().PlaceLayers();
    Press(Right);
    for (int i = 0; i < 200 && !H().LandCrouch; ++i) Frame();
    ASSERT_EQ(H().LandCrouch, 1);
    ASSERT_TRUE(E().sound(P->Assets.StepSound).playing) << "the walk off the edge is heard";
    // Released during the landing crouch, the moment at which the step sound could be left
    // playing.
    Release(Right);
    Frame(10);
    ASSERT_EQ(H().LandCrouch, 0);
    EXPECT_EQ(H().Walking, 0);
    EXPECT_FALSE(E().sound(P->Assets.StepSound).playing);
}

TEST_F(Attempts, NoFootstepsThroughTheDeathOfAWalkingHero) {
    Press(Right);
    Frame(5);
    ASSERT_TRUE(E().sound(P->Assets.StepSound).playing);
    ChangeLives(*P, 2);
    ChangeEnergy(*P, 1);
    DamageHero(*P, 1);
    Frame();
    EXPECT_FALSE(E().sound(P->Assets.StepSound).playing);
    // The death takes longer than these frames, and Right is still held, so the steps would be
    // heard if walking went on.
    Frame(20);
    EXPECT_FALSE(E().sound(P->Assets.StepSound).playing);
}

TEST_F(Attempts, TheArmorGlowIsDrawnOverTheHeroInEveryPose) {
    G().SetArmor(3);
    iSpriteShow(HL().ArmorSprite);
    LowerMovingSprites(*P);
    for (Handle pose : {HL().BSprite, HL().WSprite, HL().SSprite, HL().BShSprite, HL().ShSprite,
                        HL().LieSprite, HL().SitSprite, HL().DieSprite}) {
        iSpriteShow(pose);
        const std::vector<Handle> order = E().drawOrder(); // back to front
        const auto at = [&](Handle s) { return std::find(order.begin(), order.end(), s); };
        // Both sprites must be in the list, because the comparison below means nothing for one
        // that was not found.
        ASSERT_NE(at(pose), order.end());
        ASSERT_NE(at(HL().ArmorSprite), order.end());
        EXPECT_LT(at(pose), at(HL().ArmorSprite)) << E().sprite(pose).texturePath;
    }
}

} // namespace
