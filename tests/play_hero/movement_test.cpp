/*
 * Plays the hero's movement in frames of 15 ms: walking, jumping, landing on props, lying,
 * crawling, aiming in place and picking things up. A test presses keys or sets the hero's state by
 * hand, runs frames, then reads back the hero, the sprites, the sounds and the counters. A walking
 * step is 0.2, kept as 2 tenths in ScrollDistance when the world moves, or in LineOffset when the
 * hero walks left of the scroll line. Keys are read when a frame runs, so a press or a release
 * needs a Frame after it to take effect.
 */
#include "core/keys.h"
#include "play_fixture.h"
#include "world/actors/popups.h"

#include <cmath>

namespace {

using namespace scan;

// Ten steps of 0.2 bring the box from 20 to 18 while the hero stays at X 0. The camera covers the
// same 2 units in the scene's scale, 5.5 to 16 of the world: 2 * 5.5 / 16 = 0.6875, or 0.06875 a
// frame.
TEST_F(PlayHero, WalkingRightAtTheScrollLineMovesTheWorld) {
    auto& box = AddProp<TBox>(20, -8);
    const float camera = P->Assets.CameraPos.x;
    Press(Right);
    Frame(10);
    EXPECT_EQ(H().X, 0);
    EXPECT_EQ(H().ScrollDistance, 20);
    EXPECT_NEAR(static_cast<double>(box.X), 18.0, 1e-9);
    EXPECT_NEAR(E().cameraLocation().x, camera + 10 * 0.06875f, 1e-4);
    EXPECT_TRUE(E().sound(P->Assets.StepSound).playing);
    EXPECT_TRUE(E().sound(P->Assets.StepSound).looping);
    EXPECT_GE(H().LegsFrame, 2);
    Release(Right);
    Frame();
    EXPECT_EQ(H().Walking, 0);
    EXPECT_EQ(H().LegsFrame, 1);
    EXPECT_FALSE(E().sound(P->Assets.StepSound).playing);
}

TEST_F(PlayHero, ABoxAheadStopsTheWalk) {
    AddProp<TBox>(4, -8); // its left edge 2.5 away from the hero's right 1.5
    Press(Right);
    // With the way free, twenty frames would scroll 40 tenths.
    Frame(20);
    EXPECT_EQ(H().ScrollDistance, 8); // four steps, then the box is 0.2 ahead
    EXPECT_EQ(H().Walking, 0);
}

TEST_F(PlayHero, TheLeftLimitFollowsTheEndOfTheLevel) {
    struct Case {
        int32_t scrolled, stopsAt;
    };
    for (Case c : {Case{0, 160}, Case{4700, 220}}) {
        // Both cases use one hero, so each puts the position back first. The 150 frames have room
        // for 300 tenths, more than either limit, so it is the limit that ends the walk and not
        // the frame count.
        H().ScrollDistance = c.scrolled;
        H().LineOffset = 0;
        H().X = 0;
        Press(Left);
        Frame(150);
        Release(Left);
        Frame();
        EXPECT_EQ(H().LineOffset, c.stopsAt) << c.scrolled;
        EXPECT_NEAR(static_cast<double>(H().X), -c.stopsAt / 10.0, 1e-9);
    }
}

TEST_F(PlayHero, NearTheEndTheHeroWalksOnAndTheLevelEnds) {
    // Past 4800 the hero moves instead of the world, yet ScrollDistance goes on counting: 4802 and
    // 79 more steps of 2 make 4960. The level is still being played at exactly 4960 and ends on
    // the next step.
    H().ScrollDistance = 4790;
    Press(Right);
    Frame(6); // 4790 .. 4800 scroll the world
    EXPECT_EQ(H().ScrollDistance, 4802);
    EXPECT_EQ(H().X, 0);
    Frame();
    EXPECT_NEAR(static_cast<double>(H().X), 0.2, 1e-9);
    Frame(78);
    EXPECT_EQ(H().ScrollDistance, 4960);
    EXPECT_TRUE(Playing());
    Frame();
    EXPECT_EQ(outcome, WorldOutcome::LevelDone);
    EXPECT_EQ(H().X, 0); // reset to the scroll line, where Right still held walks on
    EXPECT_FALSE(Visible(HUD().EnergySprite));
}

// Up held a little over 50 ms shows the crouch; after 100 ms more the hero rises 5.8 and
// comes down again.
TEST_F(PlayHero, AJumpCrouchesRisesFiveEightAndLands) {
    Press(Up);
    Frame(4); // the hold starts in the first frame and passes 50 ms in the fifth
    EXPECT_EQ(H().JumpCrouch, 0);
    Frame();
    EXPECT_EQ(H().JumpCrouch, 1);
    EXPECT_TRUE(Visible(HL().SitSprite));
    EXPECT_FALSE(Visible(HL().BSprite));
    Release(Up);
    // The crouch lasts until 100 ms have passed: six frames are only 90 ms, the seventh makes 105.
    Frame(6);
    EXPECT_EQ(H().Rising, 0);
    Frame();
    EXPECT_EQ(H().Rising, 1);
    EXPECT_FALSE(Visible(HL().SitSprite));
    EXPECT_EQ(H().LegsFrame, 6);
    long double top = H().Y;
    float bshTop = -100;
    int airFrames = 0;
    // The frame limit turns a hero who never lands into a failed check instead of an endless loop.
    while (!H().LandCrouch && airFrames < 200) {
        Frame();
        ++airFrames;
        if (H().Y > top) top = H().Y;
        bshTop = std::max(bshTop, E().sprite(HL().BShSprite).location.y);
    }
    EXPECT_NEAR(static_cast<double>(top), -8 + 5.8, 1e-9);
    EXPECT_NEAR(bshTop, -8 + 2.0f - 0.75f, 1e-5); // the ground layers rise by a tenth a step
    EXPECT_EQ(airFrames, 41);                     // 20 up, the turn, 20 down
    EXPECT_EQ(H().Y, -8);
    EXPECT_TRUE(Visible(HL().SitSprite));
    // The landing crouch is over within seven frames, 105 ms.
    Frame(7);
    EXPECT_EQ(H().LandCrouch, 0);
    EXPECT_EQ(H().LegsFrame, 1);
    EXPECT_TRUE(Visible(HL().BSprite));
}

// The tap leaves the start of its hold standing. The second press comes six frames, 90 ms, after
// it, already past the 50 ms, so the crouch shows at once; a fresh hold would take five frames.
TEST_F(PlayHero, AShortTapLeavesTheHoldSoTheNextPressTakesOffAtOnce) {
    Press(Up);
    Frame();
    Release(Up);
    Frame(5);
    Press(Up);
    Frame();
    EXPECT_EQ(H().JumpCrouch, 1);
}

TEST_F(PlayHero, UpWhileWalkingAimsInsteadOfJumping) {
    Press(Right);
    Press(Up);
    // 300 ms is far beyond the 50 ms hold that starts a jump from a stand, so it is the walk that
    // makes Up an aim.
    Frame(20);
    EXPECT_EQ(H().JumpCrouch, 0);
    EXPECT_EQ(H().Aim, 2);
    EXPECT_EQ(H().Walking, 1);
}

// The hero dropped onto a prop from above lands on its top.
TEST_F(PlayHero, LandingOnABoxAndOnALowBeam) {
    struct Case {
        bool beam;
        long double propY, landY, lift;
    };
    for (Case c : {Case{false, -8, -8 + 1.2L + 1.9L + 0.05L, 1.2L + 1.9L},
                   Case{true, -3, -3 + 0.5L + 1.9L + 0.05L, 7.5L}}) {
        G().Props.clear();
        if (c.beam)
            AddProp<TLowBeam>(0, c.propY);
        else
            AddProp<TBox>(0, c.propY);
        // The fall starts at its first step, from a height above both landings: -4.85 on the box
        // and -0.55 on the beam. In both cases Y comes to rest 1.95 above the prop's top.
        // SupportLift leaves the 0.05 gap out for the box, and is 7.5 for the beam.
        H().Y = 4;
        H().JumpStep = 0;
        H().Falling = 1;
        for (int i = 0; i < 60 && !H().LandCrouch; ++i) Frame();
        EXPECT_EQ(H().LandCrouch, 1) << c.beam;
        EXPECT_NEAR(static_cast<double>(H().Y), static_cast<double>(c.landY), 1e-9);
        EXPECT_EQ(H().SupportLift, c.lift);
        Frame(8);
        EXPECT_EQ(H().Falling, 0);
        Frame(10); // standing on it stays put
        EXPECT_NEAR(static_cast<double>(H().Y), static_cast<double>(c.landY), 1e-9);
    }
}

TEST_F(PlayHero, JumpingOntoABoxWhileHoldingRight) {
    auto& box = AddProp<TBox>(4, -8);
    Press(Up);
    Frame(5);
    Release(Up);
    Press(Right);
    // Right is let go once the hero is over the box.
    for (int i = 0; i < 120; ++i) {
        // The landing needs a rise of 3.15 and the jump gives 5.8, so the hero clears the box's
        // side in the air. Letting go near the centre stops the air steps before they carry it
        // past the far edge.
        if (box.X - H().X < 0.5L) Release(Right);
        Frame();
    }
    EXPECT_NEAR(static_cast<double>(H().Y), -8 + 1.2 + 1.9 + 0.05, 1e-9);
    EXPECT_LT(std::fabs(static_cast<double>(box.X - H().X)), 3.0);
}

// Walking off the right edge of a box: the hero slides clear of it, falls, and with Right
// still held walks on through the fall.
TEST_F(PlayHero, SlidingOffAnEdgeWhileHoldingRight) {
    auto& box = AddProp<TBox>(0, -8);
    // Standing on the box is set up by hand, so height and support must agree: 3.1 is the lift
    // without the 0.05 gap. The layers are placed again because Y was changed outside a step.
    H().Y = -8 + 1.2L + 1.9L + 0.05L;
    H().SupportLift = 3.1L;
    H().PlaceLayers();
    Press(Right);
    int frames = 0;
    while (!H().Falling && frames < 100) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(H().Falling, 1);
    // The centre passed the edge after 8 walking steps; then the slide of HalfWidth + 0.4 in
    // ten steps and, with Right held, the first air step of the fall.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(H().ScrollDistance, 16 + 20 + 4);
    // 40 tenths scrolled take the box's centre to -4, and its right edge, 1.5 further on, to -2.5.
    EXPECT_NEAR(static_cast<double>(box.X + box.HalfWidth - H().X), -2.5, 1e-9);
    int32_t before = H().ScrollDistance;
    Frame();
    EXPECT_EQ(H().ScrollDistance - before, 6); // a walking step and the two air steps
    EXPECT_EQ(H().Walking, 1);
    while (!H().LandCrouch && frames < 200) {
        Frame();
        ++frames;
        // Walking goes on during the fall, so the legs' picture keeps changing and must stay
        // within 1 to 7.
        EXPECT_GE(H().LegsFrame, 1);
        EXPECT_LE(H().LegsFrame, 7);
    }
    EXPECT_EQ(H().Y, -8);
    EXPECT_EQ(H().SupportLift, 0);
}

TEST_F(PlayHero, LyingOneCrawlLungeAndNoSecond) {
    Press(Down);
    Frame();
    EXPECT_EQ(H().Lying, 1);
    EXPECT_TRUE(Visible(HL().LieSprite));
    EXPECT_FALSE(Visible(HL().BSprite));
    EXPECT_EQ(H().Y, -9.5L);
    EXPECT_EQ(H().HalfHeight, 0.2L);
    EXPECT_EQ(H().HalfWidth, 3.0L);
    // The lunge is 20 frames of 2 tenths, which gives the LineOffset of 40, and has its own
    // picture while it lasts. One is allowed for each time lying down: neither holding Left on nor
    // turning to Right starts another.
    Press(Left);
    Frame();
    EXPECT_EQ(H().Crawling, 1);
    EXPECT_EQ(H().FacingRight, 0);
    EXPECT_EQ(Shows(HL().LieSprite), "data/hsll1.png");
    Frame(19);
    EXPECT_EQ(H().Crawling, 0);
    EXPECT_EQ(H().LineOffset, 40);
    EXPECT_EQ(Shows(HL().LieSprite), "data/hll1.png");
    Frame(10); // Left still held: no second lunge
    EXPECT_EQ(H().LineOffset, 40);
    Release(Left);
    Press(Right);
    Frame(10);
    EXPECT_EQ(H().LineOffset, 40);
    EXPECT_EQ(H().ScrollDistance, 0);
    Release(Right);
    Release(Down);
    Frame();
    EXPECT_EQ(H().Lying, 0);
    EXPECT_EQ(H().Y, -8);
    EXPECT_TRUE(Visible(HL().BSprite));
    EXPECT_FALSE(Visible(HL().LieSprite));
}

TEST_F(PlayHero, AfterStandingUpTheHeroWaitsFiveFrames) {
    Press(Down);
    Frame();
    Release(Down);
    Press(Right);
    Frame(); // stands up; Right was read before
    int waited = 0;
    while (H().ScrollDistance == 0 && waited < 20) {
        Frame();
        ++waited;
    }
    // The count includes the frame that takes the first step.
    EXPECT_EQ(waited, 5);
}

TEST_F(PlayHero, ZHoldsPositionWhileAiming) {
    struct Case {
        std::vector<int> keys;
        int32_t aim;
    };
    const std::vector<Case> cases = {
        {{Z, Up}, 3}, {{Z, Up, Right}, 2}, {{Z, Down}, 5}, {{Z, Down, Left}, 4}};
    for (const Case& c : cases) {
        // Z goes down together with the arrows, before any frame runs, so the hero is still
        // standing when they are read. Without Z these keys would walk, jump or lie down.
        for (int k : c.keys) Press(k);
        Frame(5);
        EXPECT_EQ(H().Aim, c.aim);
        EXPECT_EQ(H().Walking, 0);
        EXPECT_EQ(H().Lying, 0);
        EXPECT_EQ(H().ScrollDistance, 0);
        for (int k : c.keys) Release(k);
        Frame();
        EXPECT_EQ(H().Aim, 1);
    }
}

TEST_F(PlayHero, ZDoesNotStopAWalkUnderWay) {
    Press(Right);
    Frame(3);
    Press(Z);
    Frame(5);
    EXPECT_EQ(H().Walking, 1);
    // Three steps before Z and five after it, 2 tenths each.
    EXPECT_EQ(H().ScrollDistance, 16);
}

TEST_F(PlayHero, BonusesAreTakenOnePerFrameInListOrder) {
    auto& weapon = AddBonus(0, -8, 4); // weapon C
    auto& energy = AddBonus(0.5L, -8, 1);
    auto& armor = AddBonus(-0.5L, -8, 7);
    // AddBonus leaves a bonus flying, and only a collectable one can be taken. All three lie
    // within the hero's reach, so the order of the list alone decides which goes first.
    for (TBonus* b : {&weapon, &energy, &armor}) b->Collectable = 1;
    G().SetEnergy(3);
    ChangeEnergy(*P, 3);
    Frame();
    EXPECT_EQ(weapon.Taken, 1);
    EXPECT_EQ(energy.Taken, 0);
    EXPECT_EQ(G().Weapon(), 3);
    EXPECT_EQ(Shows(HUD().WeaponSignSprite), "data/Cwep_sign.png");
    EXPECT_FALSE(Visible(Look(weapon).Sprite));
    EXPECT_EQ(E().sound(Look(weapon).TakeSound).starts, 1);
    Frame();
    EXPECT_EQ(energy.Taken, 1);
    EXPECT_EQ(G().GetEnergy(), 4);
    EXPECT_EQ(Shows(HUD().EnergySprite), "data/energy4.png");
    Frame();
    EXPECT_EQ(G().GetArmor(), 5);
    EXPECT_TRUE(Visible(HL().ArmorSprite));
    EXPECT_EQ(G().GetScore(), 150);
}

TEST_F(PlayHero, AShotDownTokenUnderTheHeroIsTakenOnceFor100) {
    // The token belongs to a dying terrorist, placed at 30 so that nothing but the token is near
    // the hero.
    auto& holder = AddTerrorist(30, -8);
    holder.Dying = 1;
    auto token = std::make_unique<TScore100>(*P);
    token->Build();
    ReleasePopup(*P, *token, 0, -8);
    token->Spawn();
    TScore& ref = *token;
    // Moving the pointer does not move the token itself, so ref stays good after the holder owns
    // it.
    holder.Popup = std::move(token);
    G().SetScore(40);
    Frame();
    EXPECT_EQ(G().GetScore(), 140);
    EXPECT_EQ(ref.Active, 0);
    EXPECT_EQ(ref.Collectable, 0);
    EXPECT_FALSE(Visible(Look(ref).Sprite));
    EXPECT_EQ(E().sound(Look(ref).TakeSound).starts, 1);
    // The token is still in the holder here; being inactive keeps it from paying again.
    Frame(3);
    EXPECT_EQ(G().GetScore(), 140);
}

TEST_F(PlayHero, WithSoundEffectsOffAPickUpIsTakenSilently) {
    P->Settings.SoundOn = 0;
    auto& b = AddBonus(0, -8, 4); // weapon C
    b.Collectable = 1;
    Frame();
    EXPECT_EQ(b.Taken, 1);
    EXPECT_EQ(G().Weapon(), 3);
    EXPECT_EQ(E().sound(Look(b).TakeSound).starts, 0);
}

TEST_F(PlayHero, AFlyingBonusIsNotTaken) {
    // It is active and right on the hero, but not collectable yet.
    auto& b = AddBonus(0, -8, 1);
    Frame(3);
    EXPECT_EQ(b.Taken, 0);
    EXPECT_EQ(G().GetScore(), 0);
}

} // namespace
