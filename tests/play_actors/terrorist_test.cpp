/*
 * Checks how a terrorist shoots, walks, dies, is built and is released. Tests that depend on exact
 * times move the fake clock by hand and call Update directly; the others step him with the
 * fixture's Frame. A missile is in flight while its MissileFree is 0, and the same pool of ten
 * serves his whole life. Hit lowers his energy, and at zero it starts the death pictures, hides
 * his missiles and releases his pop-up.
 */
#include "play_actors/actors_fixture.h"

#include <numbers>
#include <string>
#include <vector>

namespace {

using TerroristTest = ActorsFixture;

TEST_F(TerroristTest, ShootsOnlyAtAHeroCloserThan16InFront) {
    // A positive distance puts the hero on the left, so the terrorist must face left to fire. The
    // limit is strict: 15.5 fires and 16 does not. At distance 0 the hero is in front of neither
    // side, and at 5 facing right he is behind.
    struct Case {
        long double d; // terrorist x - hero x
        bool facingRight;
        bool fires;
    };
    const Case cases[] = {
        {15.5L, false, true}, {-15.5L, true, true}, {16, false, false}, {-16, true, false},
        {0, false, false},    {0, true, false},     {5, true, false},   {-5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "d " << static_cast<double>(c.d) << " right " << c.facingRight);
        // The earlier terrorist goes away, so that each row starts with a full pool and no
        // previous shot.
        G().Enemies.clear();
        TTerrorist& t = AddTerrorist(1, H().X + c.d, c.facingRight, false);
        Frame(t);
        EXPECT_EQ(FlyingMissiles(t), c.fires ? 1 : 0);
        if (!c.fires) continue;
        // The highest free index goes first, from the gun in front of the body.
        const TMissile& m = *t.Missiles[9];
        EXPECT_EQ(m.MissileFree, 0);
        EXPECT_NEAR(static_cast<double>(m.MissileX),
                    static_cast<double>(t.X + (c.facingRight ? 1.5L : -1.5L)), 1e-9);
        EXPECT_NEAR(static_cast<double>(m.MissileY), static_cast<double>(t.Y + 0.4L), 1e-9);
        // The angle is in radians: 0 flies right and pi flies left.
        EXPECT_NEAR(static_cast<double>(m.MissileAngle), c.facingRight ? 0.0 : std::numbers::pi,
                    1e-12);
        EXPECT_TRUE(Visible(Look(t).Missiles[9]));
    }
}

TEST_F(TerroristTest, ShotDecisionsAreAtLeast401MsApartEvenWithNoMissileFree) {
    TTerrorist& t = AddTerrorist(4, 15.5L, false, false);
    // Update is called directly, so the time between two decisions is exactly what clock.advance
    // adds.
    t.Update(0, 0);
    ASSERT_EQ(FlyingMissiles(t), 1);
    EXPECT_EQ(t.Missiles[9]->MissileFree, 0);
    // Kind 4 holds its gun higher and further out.
    EXPECT_NEAR(static_cast<double>(t.Missiles[9]->MissileX), 15.5 - 1.8, 1e-9);
    EXPECT_NEAR(static_cast<double>(t.Missiles[9]->MissileY), static_cast<double>(t.Y) + 0.7, 1e-9);

    clock.advance(400);
    t.Update(0, 0);
    EXPECT_EQ(FlyingMissiles(t), 1);
    clock.advance(1);
    t.Update(0, 0);
    EXPECT_EQ(FlyingMissiles(t), 2);
    EXPECT_EQ(t.Missiles[8]->MissileFree, 0);

    // All ten in flight: the decision still counts, so a freed missile waits its turn.
    for (auto& m : t.Missiles) m->MissileFree = 0;
    clock.advance(401);
    t.Update(0, 0);
    // ShotTick has moved to now although nothing could be fired, so the wait of 401 ms starts
    // again from here.
    const uint32_t decided = t.ShotTick;
    EXPECT_EQ(decided, clock.nowMs());
    t.Missiles[3]->MissileFree = 1;
    // 400 ms after the empty decision the freed missile must still wait; the next millisecond
    // makes 401 and lets it go.
    clock.advance(400);
    t.Update(0, 0);
    EXPECT_EQ(t.Missiles[3]->MissileFree, 1);
    clock.advance(1);
    t.Update(0, 0);
    EXPECT_EQ(t.Missiles[3]->MissileFree, 0);
}

TEST_F(TerroristTest, TwoHitsKillHideTheMissilesAndReleaseThePopup) {
    TTerrorist& t = AddTerrorist(1, 10, false, false);
    iSpriteShow(Look(t).Sprite);
    Frame(t); // fires one missile
    ASSERT_EQ(FlyingMissiles(t), 1);
    const TMissile& flying = *t.Missiles[9];
    // Kept to show after the death that the missile has stopped moving.
    const long double missileX = flying.MissileX;

    // Half of his 20 energy: the hit is heard, but neither the death nor the pop-up may start yet.
    t.Hit(10);
    EXPECT_EQ(t.Energy, 10);
    EXPECT_EQ(t.Dying, 0);
    EXPECT_EQ(Starts(P->Assets.HitSound), 1);
    EXPECT_EQ(Starts(Look(t).DieSound), 0);
    EXPECT_EQ(t.Popup->Active, 0);

    t.Hit(10);
    EXPECT_EQ(t.Dying, 1);
    EXPECT_EQ(Starts(P->Assets.HitSound), 2);
    EXPECT_EQ(Starts(Look(t).DieSound), 1);
    EXPECT_EQ(E().sound(Look(t).DieSound).path, "sound/terr1_die.wav");
    // Picture 5 is the first of the death, after the walk pictures 1 to 4.
    EXPECT_EQ(t.Frame, 5);
    EXPECT_EQ(Shown(Look(t).Sprite), Look(t).TexLeft[5]);
    EXPECT_FALSE(Visible(Look(t).Missiles[9]));
    TScore& popup = *t.Popup;
    EXPECT_EQ(popup.Active, 1);
    EXPECT_EQ(popup.Rising, 1);
    EXPECT_TRUE(Visible(Look(popup).Sprite));
    EXPECT_EQ(static_cast<double>(popup.X), 10.0);
    EXPECT_NEAR(static_cast<double>(popup.Y), static_cast<double>(t.Y) + 3.0, 1e-12);

    // Dead: the missile stays put, nothing more is fired, the body no longer walks.
    clock.advance(1000);
    t.Update(0, 0);
    EXPECT_EQ(flying.MissileX, missileX);
    // Death hides the missile but does not free it, so it still counts as flying. The count would
    // become 2 if the dead terrorist fired.
    EXPECT_EQ(FlyingMissiles(t), 1);
    EXPECT_EQ(t.X, 10);
}

TEST_F(TerroristTest, DeathAnimationRunsAtTheKindsPaceThenStaysOrVanishes) {
    // The pace and the last picture depend on the kind. Kind 1 goes from picture 5 to 8 in three
    // steps of 181 ms, 543 ms in all, and the body stays; kinds 2, 3 and 7 step after 101 ms and
    // vanish at the end.
    struct Case {
        int kind, lastFrame;
        uint32_t stepMs;
        bool vanishes;
    };
    const Case cases[] = {{1, 8, 181, false}, {2, 9, 101, true},  {3, 9, 101, true},
                          {4, 7, 181, false}, {5, 7, 181, false}, {6, 7, 181, false},
                          {7, 8, 101, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        G().Enemies.clear();
        TTerrorist& t = AddTerrorist(c.kind, -30, true, false);
        iSpriteShow(Look(t).Sprite);
        // Starts the picture timer at the moment of the hit, so that the first step is measured
        // from there.
        t.AnimTick = clock.nowMs();
        t.Hit(20);
        ASSERT_EQ(t.Frame, 5);
        for (int frame = 6; frame <= c.lastFrame; ++frame) {
            // One millisecond short of the pace the picture must hold; the next millisecond
            // changes it.
            clock.advance(c.stepMs - 1);
            t.Update(0, 0);
            EXPECT_EQ(t.Frame, frame - 1);
            clock.advance(1);
            t.Update(0, 0);
            EXPECT_EQ(t.Frame, frame);
            EXPECT_EQ(Shown(Look(t).Sprite), Look(t).TexRight[frame]);
            EXPECT_TRUE(Visible(Look(t).Sprite));
        }
        // Time enough for several more steps: the frame number must stay at the last picture, and
        // just the visibility differs between kinds.
        clock.advance(1000);
        t.Update(0, 0);
        EXPECT_EQ(t.Frame, c.lastFrame);
        EXPECT_EQ(Visible(Look(t).Sprite), !c.vanishes);
    }
}

TEST_F(TerroristTest, WalksAndTurnsAtSolidPropsButNotAtFires) {
    // The hero is far behind, so nothing is fired.
    H().X = -200;
    // Look-ahead box of a terrorist at 2.3 facing right: x 1.5..3.5; the box spans 3.5..6.5,
    // so the two meet at an edge only.
    AddProp<TBox>(5, H().GroundY);
    AddProp<TWindowFire>(-3, H().GroundY);
    TTerrorist& t = AddTerrorist(1, 2.3L, true);
    iSpriteShow(Look(t).Sprite);
    Frame(t);
    EXPECT_EQ(t.FacingRight, 0);
    // The frame that turns him does not move him as well. Touching edges already count as blocked
    // here.
    EXPECT_EQ(static_cast<double>(t.X), 2.3);
    EXPECT_EQ(Shown(Look(t).Sprite), Look(t).TexLeft[1]);

    // Back to the left, through the fire, with the walk cycle 1-4 at more than 100 ms.
    const long double start = t.X;
    // 50 steps of 0.2 take him from 2.3 to -7.7, well past the fire at -3.
    for (int i = 0; i < 50; ++i) Frame(t);
    EXPECT_EQ(t.FacingRight, 0);
    EXPECT_NEAR(static_cast<double>(t.X), static_cast<double>(start - 50 * 0.2L), 1e-9);
    EXPECT_GE(t.Frame, 1);
    EXPECT_LE(t.Frame, 4);
    EXPECT_EQ(Shown(Look(t).Sprite), Look(t).TexLeft[t.Frame]);
}

TEST_F(TerroristTest, TurnsEveryFrameBeyondTheWorldsEdge) {
    H().X = 0;
    for (long double x : {1000.1L, -1000.1L}) {
        SCOPED_TRACE(static_cast<double>(x));
        G().Enemies.clear();
        TTerrorist& t = AddTerrorist(2, x, x > 0);
        for (int i = 0; i < 4; ++i) {
            const uint8_t before = t.FacingRight;
            Frame(t);
            // Beyond the edge he turns instead of stepping, so the direction flips while X stays
            // exactly where it was.
            EXPECT_NE(t.FacingRight, before);
            EXPECT_EQ(t.X, x);
        }
    }
    // Inside the edge it walks on.
    G().Enemies.clear();
    TTerrorist& t = AddTerrorist(2, 999.9L, true);
    Frame(t);
    EXPECT_EQ(t.FacingRight, 1);
    // The edge is compared with the position before the step: from 999.9 he still walks 0.2 and
    // ends at 1000.1.
    EXPECT_NEAR(static_cast<double>(t.X), 1000.1, 1e-9);
}

TEST_F(TerroristTest, BuildLoadsTheKindsPicturesAndClearingTheLevelReleasesEverything) {
    // The baseline that ClearLevel has to return to, taken before anything is built.
    const int sprites = E().spriteCount(), textures = E().textureCount();
    for (int kind = 1; kind <= 7; ++kind) {
        TTerrorist& t = AddTerrorist(kind, 0, true);
        const int frames = TerrKinds[kind].frames;
        EXPECT_EQ(E().texturePath(Look(t).TexLeft[frames]),
                  "data/terr" + std::to_string(kind) + "sl" + std::to_string(frames) + ".png");
        // Kinds with fewer pictures leave the rest of the table at handle 0.
        for (int i = frames + 1; i <= 10; ++i) EXPECT_EQ(Look(t).TexLeft[i], 0);
        EXPECT_EQ(Shown(Look(t).Sprite), Look(t).TexRight[1]);
        EXPECT_EQ(t.Energy, 20);
        EXPECT_EQ(t.Missiles.size(), 10u);
        for (auto& m : t.Missiles) EXPECT_EQ(m->MissileFree, 1);
        for (Handle m : Look(t).Missiles) EXPECT_EQ(Shown(m), HUD().TerrMissileTexture(kind));
        EXPECT_NEAR(static_cast<double>(t.Y), static_cast<double>(H().GroundY) - 0.2, 1e-12);
    }
    AddBonus(3, 20, 5);
    AddBonus(7, 30, 5);
    // The handles are copied out now, because the enemies and bonuses that hold them are gone
    // after ClearLevel.
    std::vector<Handle> sounds;
    for (auto& e : G().Enemies)
        sounds.insert(sounds.end(), {Look(*e).DieSound, Look(*e->Popup).BonusHitSound,
                                     Look(*e->Popup).TakeSound});
    for (auto& b : G().Bonuses)
        sounds.insert(sounds.end(), {Look(*b).BonusHitSound, Look(*b).TakeSound});
    for (Handle s : sounds) EXPECT_TRUE(E().sound(s).exists);
    // Proves that building did create sprites; otherwise the equal counts below would say nothing.
    EXPECT_GT(E().spriteCount(), sprites);
    ClearLevel(*P);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_EQ(E().textureCount(), textures);
    for (Handle s : sounds) EXPECT_FALSE(E().sound(s).exists);
}

TEST_F(TerroristTest, FactoriesRefuseUnknownKinds) {
    // The values just outside the valid range 1 to 7, and a negative one; a factory answers them
    // with an empty result.
    for (int kind : {0, 8, -1}) {
        EXPECT_FALSE(MakeTerrorist(*P, kind));
        EXPECT_FALSE(MakeBonus(*P, kind));
        EXPECT_FALSE(MakeTerrMissile(*P, kind));
    }
    for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(TerroristKind(*MakeTerrorist(*P, kind)), kind);
}

} // namespace
