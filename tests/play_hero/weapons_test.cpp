/*
 * Fires the hero's weapons through the keys and checks where shots start, how they fly, what they
 * hit, and what is seen and heard. Missiles live in fixed pools and are used again: MissileFree
 * marks a slot as ready, and a launch takes the highest free one, so a first shot is found in slot
 * 14, or 4 for the charged ball. Firing depends on the clock as well as on the keys, so tests that
 * shoot repeatedly free the pools and move the clock on between shots. The flame has no missiles;
 * its elements turn and hit one by one.
 */
#include "core/keys.h"
#include "play_fixture.h"
#include "world/hero/flame.h"
#include "world/hero/hero_damage.h"
#include "world/hero/hero_weapons.h"

#include <cmath>
#include <numbers>

namespace {

using namespace scan;
constexpr long double Pi = std::numbers::pi_v<long double>;

class Weapons : public PlayHero {
  protected:
    void Select(int32_t weapon) { ChangeWeapon(*P, weapon); }
    // Aims by holding Z with the arrows, facing the given way first.
    void Aim(int32_t aim, bool right) {
        // Only left is faced outright. With right set, a hero already facing left is turned by
        // nothing but the Right key of aims 2 and 4, so callers start from a hero facing right or
        // call Face(1) first.
        if (!right) {
            H().Face(0);
        }
        // Keys of an earlier aim are let go first, or they would mix with the new ones. Aim 1 is
        // level and needs no keys; for the others the keys stay down until the next call.
        Release(Z);
        for (int k : {Up, Down, Left, Right}) Release(k);
        if (aim == 1) return;
        Press(Z);
        Press(aim == 2 || aim == 3 ? Up : Down);
        if (aim == 2 || aim == 4) Press(right ? Right : Left);
    }
    // The key is down for exactly one frame, which is too short for a second shot. The missile is
    // launched in that frame and takes its first step in the next.
    void Fire() {
        Press(LCtrl);
        Frame();
        Release(LCtrl);
    }
    // A walk, each weapon held on fire for a while, a hit and a death: every hero sound.
    void SoundEveryHeroAction() {
        Press(Right);
        Frame(5);
        Release(Right);
        Frame();
        for (int32_t weapon = 1; weapon <= 5; ++weapon) {
            Select(weapon);
            Press(LCtrl);
            Frame(10);
            Release(LCtrl);
            Frame();
        }
        // With an energy of 2 the first hit is survived and the second one kills, so both the hit
        // and the death are heard.
        ChangeEnergy(*P, 2);
        DamageHero(*P, 1);
        DamageHero(*P, 1);
        EXPECT_EQ(H().Dying, 1);
    }
    int Starts(Handle sound) { return E().sound(sound).starts; }
    const SharedAssets& S() { return P->Assets; }
};

TEST_F(Weapons, WithSoundEffectsOnEveryHeroActionIsHeard) {
    ASSERT_EQ(P->Settings.SoundOn, 1);
    SoundEveryHeroAction();
    for (Handle s : {S().StepSound, S().ShotGunSound, S().ShotLaserSound, S().FireSound,
                     S().HitSound, S().HeroDieSound})
        EXPECT_GE(Starts(s), 1) << E().sound(s).path;
}

TEST_F(Weapons, WithSoundEffectsOffTheHeroIsSilentAndTheMusicSettingIsKept) {
    P->Settings.SoundOn = 0;
    // Kept so that switching the effects off can be shown to leave the music's own setting alone.
    const uint8_t music = P->Settings.MusicOn;
    SoundEveryHeroAction();
    for (Handle s : {S().StepSound, S().ShotGunSound, S().ShotLaserSound, S().FireSound,
                     S().HitSound, S().HeroDieSound}) {
        EXPECT_EQ(Starts(s), 0) << E().sound(s).path;
        EXPECT_FALSE(E().sound(s).playing) << E().sound(s).path;
    }
    EXPECT_EQ(P->Settings.MusicOn, music);
}

TEST_F(Weapons, AFiresEveryHundredMillisecondsFromTheHighestFreeMissile) {
    Press(RCtrl);
    Frame();
    auto flying = Flying(H().MissilesA);
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0], H().MissilesA[14].get());
    EXPECT_TRUE(Visible(HL().SplashABESprite));
    EXPECT_TRUE(E().sound(P->Assets.ShotGunSound).looping);
    Frame(6); // 90 ms later: no shot yet
    EXPECT_EQ(Flying(H().MissilesA).size(), 1u);
    EXPECT_FALSE(Visible(HL().SplashABESprite));
    Frame(); // 105 ms
    EXPECT_EQ(Flying(H().MissilesA).size(), 2u);
    EXPECT_EQ(H().MissilesA[13]->MissileFree, 0);
    // All fifteen in flight: pressing on launches nothing and only keeps the sound going.
    for (auto& m : H().MissilesA) {
        // The slots are marked as flying by hand. The 14 frames are 210 ms, time enough for two
        // more shots, so an age of 14 in every slot shows that none was launched anew.
        m->MissileFree = 0;
        m->MissileAge = 0;
    }
    Frame(14);
    for (auto& m : H().MissilesA) EXPECT_EQ(m->MissileAge, 14);
    EXPECT_TRUE(E().sound(P->Assets.ShotGunSound).playing);
}

TEST_F(Weapons, AShotLeavesTheGunWithAFlashAndARecoil) {
    const TVector2 body = E().sprite(HL().BSprite).location;
    Fire();
    TMissile& m = *H().MissilesA[14];
    EXPECT_EQ(m.MissileAngle, 0);
    // The flash and the recoil last for the frame of the shot: the body goes back by 0.1 and is in
    // place again in the next one.
    EXPECT_NEAR(static_cast<double>(m.MissileX), 2.1, 1e-9); // flies from the next frame
    EXPECT_NEAR(static_cast<double>(m.MissileY), -8 + 0.35, 1e-9);
    EXPECT_NEAR(E().sprite(HL().SplashABESprite).location.x, 3, 1e-5);
    EXPECT_NEAR(E().sprite(HL().BSprite).location.x, body.x - 0.1f, 1e-5);
    Frame();
    EXPECT_NEAR(E().sprite(HL().BSprite).location.x, body.x, 1e-5);
    EXPECT_FALSE(Visible(HL().SplashABESprite));
    EXPECT_EQ(H().RecoilAim, 0);
}

TEST_F(Weapons, MissilesFlyEightyOneStepsAndAreHidden) {
    Fire();
    TMissile& m = *H().MissilesA[14];
    // The frame of the shot itself moves nothing, so 80 frames are 80 steps of 0.5 and the missile
    // still flies. The 81st step frees it at 2.1 + 40.5 = 42.6.
    Frame(80);
    EXPECT_EQ(m.MissileFree, 0);
    EXPECT_TRUE(Visible(HL().MissilesA[14]));
    Frame();
    EXPECT_EQ(m.MissileFree, 1);
    EXPECT_FALSE(Visible(HL().MissilesA[14]));
    EXPECT_NEAR(static_cast<double>(m.MissileX), 2.1 + 81 * 0.5, 1e-9);
}

TEST_F(Weapons, BFiresAFanOfThree) {
    Select(2);
    struct Case {
        bool right;
        int32_t aim;
        long double angles[3];
    };
    const Case cases[] = {
        {true, 1, {0.35L, 0, -0.35L}},
        {false, 1, {Pi + 0.35L, Pi, Pi - 0.35L}},
        {false, 3, {Pi / 2 + 0.35L, Pi / 2, Pi / 2 - 0.35L}},
    };
    for (const Case& c : cases) {
        for (auto& m : H().MissilesB) m->MissileFree = 1;
        Aim(c.aim, c.right);
        // Takes the clock past the wait between shots, so that every case can fire at once.
        clock.advance(200);
        Fire();
        auto flying = Flying(H().MissilesB);
        ASSERT_EQ(flying.size(), 3u);
        // Highest index first: the fan's first missile is the last of the pool.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<double>(flying[2 - i]->MissileAngle),
                        static_cast<double>(c.angles[i]), 1e-12);
    }
}

// Level and downward shots stop at a prop; upward ones pass over it.
TEST_F(Weapons, OnlyShotsLevelOrDownwardStopAtProps) {
    struct Case {
        int32_t weapon, aim;
        bool right;
        int stopped; // of the missiles fired
    };
    // The fan of weapon 2 has one shot up, one level and one down, so two of its three stop,
    // whichever way the hero faces.
    const Case cases[] = {
        {1, 1, true, 1}, {1, 1, false, 1}, {1, 2, true, 0}, {1, 2, false, 0}, {1, 4, true, 1},
        {3, 1, true, 1}, {5, 2, false, 0}, {2, 1, true, 2}, {2, 1, false, 2},
    };
    for (const Case& c : cases) {
        G().Props.clear();
        for (auto* pool : {&H().MissilesA, &H().MissilesB, &H().MissilesC, &H().MissilesE})
            for (auto& m : *pool) m->MissileFree = 1;
        H().Face(1);
        // A tall wall beside the hero, on the side it shoots at.
        AddWall(c.right ? 5 : -5, 1, 12);
        Select(c.weapon);
        Aim(c.aim, c.right);
        clock.advance(200);
        Fire();
        // Twelve steps of 0.5 take a level shot of gun A from 2.1 to 8.1, well beyond the wall's
        // near side at 4.
        Frame(12);
        int fired = 0, stopped = 0;
        H().ForEachMissile([&](TMissile& m) {
            // An age of 0 means the missile was not fired in this case, which is why the ages are
            // cleared at the end of each one. A missile that is free before age 80 was stopped on
            // its way, since a full flight takes 81 steps.
            if (m.MissileAge == 0) return;
            ++fired;
            if (m.MissileFree && m.MissileAge < 80) ++stopped;
        });
        EXPECT_EQ(stopped, c.stopped)
            << "weapon " << c.weapon << " aim " << c.aim << " right " << c.right;
        EXPECT_GE(fired, 1);
        for (auto* pool : {&H().MissilesA, &H().MissilesB, &H().MissilesC, &H().MissilesE})
            for (auto& m : *pool) m->MissileAge = 0;
    }
}

TEST_F(Weapons, TheLaserTurnsToItsAimAndSounds) {
    Select(3);
    Aim(2, true);
    Fire();
    // Aim 2 is the diagonal upward, 45 degrees.
    EXPECT_NEAR(E().sprite(HL().MissilesC[14]).orientation, 45, 1e-4);
    EXPECT_TRUE(E().sound(P->Assets.ShotLaserSound).playing);
    EXPECT_TRUE(Visible(HL().SplashCSprite));
    EXPECT_FALSE(Visible(HL().SplashABESprite));
}

TEST_F(Weapons, EAlternatesItsPictures) {
    Select(5);
    Fire();
    const Handle m = HL().MissilesE[14];
    EXPECT_EQ(Shows(m), "data/hmE1.png");
    Frame();
    EXPECT_EQ(Shows(m), "data/hmE2.png");
    Frame();
    EXPECT_EQ(Shows(m), "data/hmE1.png");
}

TEST_F(Weapons, AMissileHitsTheFirstTerroristAndStops) {
    // Both stand in the same place, so the order of the list decides which one takes the 10.
    auto& first = AddTerrorist(6, -8);
    auto& second = AddTerrorist(6, -8);
    Fire();
    Frame(10);
    EXPECT_EQ(first.Hits, std::vector<int32_t>{10});
    EXPECT_TRUE(second.Hits.empty());
    EXPECT_EQ(H().MissilesA[14]->MissileFree, 1);
}

TEST_F(Weapons, ARisingPopupIsKnockedDownAndTheMissileFliesOn) {
    auto& holder = AddTerrorist(30, -8);
    holder.Dying = 1;
    auto popup = std::make_unique<PopupDummy>(*P);
    popup->Build();
    popup->X = 6;
    // This is the height of a level shot, -8 + 0.35. The pop-up spans x 5 to 7, so the missile
    // overlaps it for several steps, yet it is knocked down once, as it is falling from then on.
    popup->Y = -7.65L;
    popup->Active = 1;
    PopupDummy& ref = *popup;
    holder.Popup = std::move(popup);
    auto& target = AddTerrorist(12, -8);
    Fire();
    // Twenty steps bring the missile from 2.1 to as far as 12.1, past the target's near side at
    // 11.
    Frame(20);
    EXPECT_EQ(ref.Spawns, 1);
    EXPECT_EQ(target.Hits.size(), 1u);
}

// Keypad 0 held charges a step every 300 ms; the release fires a ball sized by the charge.
TEST_F(Weapons, TheBallGrowsWithTheCharge) {
    struct Case {
        int32_t charge;
        long double half;
        const char* picture;
    };
    for (Case c : {Case{1, 0.44L, "data/hmS1.png"}, Case{4, 0.88L, "data/hmS2.png"},
                   Case{10, 2.2L, "data/hmS5.png"}}) {
        // Frees the ball of the case before, so that slot 4 is the one launched again.
        for (auto& m : H().MissilesS) m->MissileFree = 1;
        Press(Pad0);
        int frames = 0;
        // The first step comes with the press and the others 300 ms, or 20 frames, apart, so a
        // full charge takes under 200 frames.
        while (H().Charge < c.charge && frames < 500) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(Shows(HUD().ChargeSprite), "data/sw" + std::to_string(c.charge) + ".png");
        Release(Pad0);
        Frame();
        TMissile& ball = *H().MissilesS[4];
        EXPECT_EQ(ball.MissileFree, 0) << c.charge;
        // The half size is 0.44 times the number of the picture: 2 * 0.44 = 0.88 for a charge of
        // 4, and 5 * 0.44 = 2.2 for 10.
        EXPECT_EQ(ball.MissileHalfWidth, c.half);
        EXPECT_EQ(ball.MissileHalfHeight, c.half);
        EXPECT_EQ(Shows(HL().MissilesS[4]), c.picture);
        EXPECT_EQ(H().Charge, 0);
        EXPECT_EQ(Shows(HUD().ChargeSprite), "data/sw0.png");
        clock.advance(400);
    }
    // Ten more frames of holding charge only to the top.
    Press(Pad0);
    // 400 frames are 6 seconds, twice what ten steps need, so the charge has stopped at its top.
    Frame(400);
    EXPECT_EQ(H().Charge, 10);
    Release(Pad0);
}

TEST_F(Weapons, AReleaseWithEveryBallInFlightWaits) {
    for (auto& m : H().MissilesS) m->MissileFree = 0;
    Press(Pad0);
    Frame();
    Release(Pad0);
    Frame(3);
    // The release is not lost: the charge is kept, and the first frame that finds a free slot
    // launches the ball with no key down.
    EXPECT_EQ(H().Charge, 1);
    H().MissilesS[2]->MissileFree = 1;
    Frame();
    EXPECT_EQ(H().Charge, 0);
    EXPECT_EQ(H().MissilesS[2]->MissileFree, 0);
}

TEST_F(Weapons, TheBallHurtsInEveryFrameOfOverlapAndFliesOn) {
    auto& t = AddTerrorist(3, -8);
    Press(Pad0);
    Frame();
    Release(Pad0);
    Frame(); // launched at x 1
    TMissile& ball = *H().MissilesS[4];
    // The first of these steps ends at 1.5, where the ball, 0.44 to each side, reaches only 1.94
    // and misses.
    Frame(3); // at 2.0 and 2.5 the ball overlaps the terrorist's 2 .. 4
    EXPECT_EQ(t.Hits.size(), 2u);
    EXPECT_EQ(ball.MissileFree, 0);
    Frame(20);
    EXPECT_EQ(ball.MissileFree, 0);
    // The ball is now clear of the terrorist, so the count taken next must not grow any more.
    EXPECT_GT(ball.MissileX, t.X + 2);
    const size_t total = t.Hits.size();
    EXPECT_GE(total, 4u);
    Frame(5);
    EXPECT_EQ(t.Hits.size(), total);
}

TEST_F(Weapons, TheFlameLagsBehindAnAimChange) {
    Select(4);
    Press(LCtrl);
    // Time for every element to settle at the level angle before the aim changes.
    Frame(60);
    EXPECT_TRUE(E().sound(P->Assets.FireSound).looping);
    for (auto& f : H().Flames) EXPECT_EQ(f.FlameAngle, 0);
    Aim(3, true);
    Press(LCtrl);
    Frame(10);
    const auto& flames = H().Flames;
    // The first element turns by Pi / 50 a frame and the far ones follow later, which bends the
    // flame. A quarter turn takes the first one 25 turns; the 40 frames below let the last one
    // catch up.
    EXPECT_GT(flames[0].FlameAngle, flames[14].FlameAngle);
    // The aim changes after the flame's step of the first frame: nine turns so far.
    EXPECT_NEAR(static_cast<double>(flames[0].FlameAngle), 9 * Pi / 50, 1e-9);
    Frame(40);
    for (auto& f : flames) EXPECT_NEAR(static_cast<double>(f.FlameAngle), Pi / 2, 1e-12);
    // The far element burns at the end of the flame, straight up.
    EXPECT_NEAR(static_cast<double>(flames[14].FlameY), 7 + 1.8 - 8 + 0.35, 1e-9);
    // Particles are placed in the scene's scale, 5.5 to 16 of the world: a height of 1.15 becomes
    // about 0.395.
    EXPECT_NEAR(E().particle(HL().Flames[14].Particle).emitterLocation.y,
                (7 + 1.8 - 8 + 0.35) * 5.5 / 16, 1e-5);
}

TEST_F(Weapons, TheFlamePointsStraightDownInBothFacings) {
    Select(4);
    for (bool right : {true, false}) {
        Aim(5, right);
        Press(LCtrl);
        // The sine is compared because the angle for straight down may be -Pi / 2 or 3 * Pi / 2,
        // depending on the way the flame turned; both give -1.
        Frame(60);
        for (auto& f : H().Flames)
            EXPECT_NEAR(std::sin(static_cast<double>(f.FlameAngle)), -1, 1e-9) << right;
        EXPECT_NEAR(static_cast<double>(H().Flames[14].FlameX), 0, 1e-9);
    }
}

TEST_F(Weapons, EveryFlameElementBurnsOnItsOwn) {
    Select(4);
    auto& t = AddTerrorist(6, -8 + 0.35L);
    Press(LCtrl);
    Frame();
    // Elements reaching 4.5 .. 7.5 ahead touch the terrorist's box (x 5 .. 7, with 0.44).
    EXPECT_GE(t.Hits.size(), 4u);
    EXPECT_LE(t.Hits.size(), 15u);
    // Each element that touches the terrorist hits by itself in every frame, so a second frame
    // with nothing moved doubles the count.
    const size_t perFrame = t.Hits.size();
    Frame();
    EXPECT_EQ(t.Hits.size(), 2 * perFrame);
}

TEST_F(Weapons, DuringACrouchOnlyTheFlameFires) {
    Press(Up);
    Frame(5);
    ASSERT_EQ(H().JumpCrouch, 1);
    Release(Up);
    Press(LCtrl);
    // This frame and the one after Select are 30 ms, well within the 100 ms crouch. The key stays
    // down through the change of weapon, so only the weapon makes the difference.
    Frame();
    EXPECT_TRUE(Flying(H().MissilesA).empty());
    Select(4);
    Frame();
    EXPECT_TRUE(E().sound(P->Assets.FireSound).playing);
    EXPECT_EQ(E().particle(HL().Flames[0].Particle).alive > 0, true);
}

} // namespace
