/*
 * Follows damage to the hero from armor to energy to death, and from there to a replay of the
 * level or the end of the game. DamageHero takes hits and starts the death at zero energy; the
 * frames then play the dying pictures and set the outcome. The gaps between wagons are a second
 * way to die that bypasses armor, energy and sound. A long run with random keys closes the file by
 * checking the hero's state after each frame.
 */
#include "core/keys.h"
#include "play_fixture.h"
#include "world/hero/hero_damage.h"

#include <random>

namespace {

using namespace scan;

TEST_F(PlayHero, ArmorTakesHitsWholeThenEnergyFalls) {
    G().SetArmor(3);
    iSpriteShow(HL().ArmorSprite);
    // Armor and energy after each of five hits of 1: three are taken by the armor, and the last
    // two lower the energy from 5 to 3.
    const int32_t expected[5][2] = {{2, 5}, {1, 5}, {0, 5}, {0, 4}, {0, 3}};
    for (auto [armor, energy] : expected) {
        DamageHero(*P, 1);
        EXPECT_EQ(G().GetArmor(), armor);
        EXPECT_EQ(G().GetEnergy(), energy);
        EXPECT_EQ(Visible(HL().ArmorSprite), armor > 0);
    }
    EXPECT_EQ(E().sound(P->Assets.HitSound).starts, 5);
    ShowHudValues(*P); // as the level's frame ends
    EXPECT_EQ(Shows(HUD().EnergySprite), "data/energy3.png");
    // A big hit on a little armor is still absorbed whole.
    G().SetArmor(1);
    // The extra 3 points are lost rather than passed on, so the energy stays at 3.
    DamageHero(*P, 4);
    EXPECT_EQ(G().GetEnergy(), 3);
    EXPECT_EQ(G().GetArmor(), 0);
}

TEST_F(PlayHero, TheLastPointOfEnergyStartsTheDeath) {
    // Leaves a single point, so that the next hit of 1 brings the energy to exactly zero.
    ChangeEnergy(*P, 1);
    DamageHero(*P, 1);
    EXPECT_EQ(G().GetEnergy(), 0);
    EXPECT_EQ(H().Dying, 1);
    EXPECT_EQ(E().sound(P->Assets.HeroDieSound).starts, 1);
    ShowHudValues(*P);
    EXPECT_EQ(Shows(HUD().EnergySprite), "data/energy0.png");
    // The standing hero is built from several layers, and each must go, or parts of him would show
    // behind the dying picture.
    for (Handle s : {HL().BSprite, HL().WSprite, HL().SSprite, HL().BShSprite, HL().ShSprite,
                     HL().LieSprite, HL().SitSprite})
        EXPECT_FALSE(Visible(s));
    EXPECT_TRUE(Visible(HL().DieSprite));
    // A hero already dying takes no more hits: both sounds stay at one start.
    DamageHero(*P, 1);
    EXPECT_EQ(E().sound(P->Assets.HitSound).starts, 1);
    EXPECT_EQ(E().sound(P->Assets.HeroDieSound).starts, 1);
}

TEST_F(PlayHero, ADeathWithLivesLeftReplaysTheLevel) {
    G().SetLevel(4);
    ChangeLives(*P, 2);
    ChangeEnergy(*P, 1);
    DamageHero(*P, 1);
    Frame();
    EXPECT_EQ(Shows(HL().DieSprite), "data/hdr2.png"); // picture 1 stood for one frame
    std::vector<std::string> pictures;
    // Records each change of picture until the outcome is set; the limit keeps a death that does
    // not end from hanging the test.
    for (int i = 0; i < 60 && Playing(); ++i) {
        Frame();
        if (pictures.empty() || pictures.back() != Shows(HL().DieSprite))
            pictures.push_back(Shows(HL().DieSprite));
    }
    EXPECT_EQ(pictures.front(), "data/hdr2.png");
    EXPECT_EQ(outcome, WorldOutcome::LifeLost);
    EXPECT_EQ(G().GetLives(), 1);
    EXPECT_EQ(G().GetLevel(), 3); // the level start counts it up to 4 again
    EXPECT_EQ(G().GetEnergy(), 5);
    EXPECT_EQ(HUD().LivesSprite, 0);
    EXPECT_EQ(H().Dying, 0);
    EXPECT_EQ(H().DieFrame, 1);
    EXPECT_FALSE(Visible(HL().DieSprite));
    EXPECT_FALSE(Visible(P->Assets.MenuBackgroundSprite));
}

TEST_F(PlayHero, TheDyingPicturesTakeTwoHundredMillisecondsEach) {
    ChangeLives(*P, 2);
    ChangeEnergy(*P, 1);
    DamageHero(*P, 1);
    int frames = 0;
    while (Playing() && frames < 100) {
        Frame();
        ++frames;
    }
    // Picture 1 for a frame, 2 .. 4 for 14 frames each (over 200 ms at 15 ms a frame),
    // and the step after picture 4 ends the death.
    EXPECT_EQ(frames, 1 + 3 * 14);
}

TEST_F(PlayHero, DeathOnTheLastLifeEndsTheGame) {
    ChangeLives(*P, 1);
    // Facing left, so the last dying picture must come from the left set.
    H().Face(0);
    ChangeEnergy(*P, 1);
    DamageHero(*P, 1);
    for (int i = 0; i < 60 && Playing(); ++i) Frame();
    EXPECT_EQ(outcome, WorldOutcome::GameOver);
    // Unlike a replay, the end of the game resets nothing: he stays dying on picture 4, and the
    // life is not counted down.
    EXPECT_EQ(H().Dying, 1);
    EXPECT_EQ(Shows(HL().DieSprite), "data/hdl4.png");
    EXPECT_EQ(G().GetLives(), 1);
}

class WagonGap : public PlayHero {
  protected:
    // The wagons belong to level 2, so the level is set before the start that reads it.
    void SetUp() override {
        PlayHero::SetUp();
        G().SetLevel(2);
        StartLevel(true);
    }
    // The hero's feet just inside the gap strip behind wagon i.
    void StandInGap(size_t i, long double heightAboveWagon) {
        const TSceneryItem& w = G().Wagons[i];
        // Puts the hero's left edge at the wagon's x + 12.4, which is 0.05 short of 12.45. For a
        // wagon at -20 that is -7.6.
        H().X = w.Pos.x + 12.45L + H().HalfWidth - 0.05L;
        H().Y = w.Pos.y + heightAboveWagon;
        H().PlaceLayers();
    }
};

TEST_F(WagonGap, TouchingTheGapKillsSilently) {
    AddWagon(*P, 2, TVector2{-20, -6.1f});
    AddWagon(*P, 2, TVector2{4.8f, -6.1f});
    StandInGap(0, 2);
    Frame();
    EXPECT_EQ(H().Dying, 1);
    EXPECT_EQ(G().GetEnergy(), 5);
    // He sinks by 1 in the frame that kills him: from -6.1 + 2 down to -5.1.
    EXPECT_EQ(H().Y, -6.1f + 2.0L - 1);
    EXPECT_EQ(E().sound(P->Assets.HitSound).starts, 0);
    EXPECT_EQ(E().sound(P->Assets.HeroDieSound).starts, 0);
    EXPECT_TRUE(Visible(HL().DieSprite));
    EXPECT_FALSE(Visible(HL().BSprite));
    // A gap death is a death: hits no longer count.
    DamageHero(*P, 1);
    EXPECT_EQ(G().GetEnergy(), 5);
}

// Before a low wagon the strip is short; behind the last wagon it is the full one.
TEST_F(WagonGap, TheStripDependsOnTheNextWagon) {
    // The kinds are those of the left and right wagon, and gap is the index of the wagon whose
    // strip is tested. Behind kind 2 with kind 1 next, height 3.0 is above the short strip and 2.1
    // is in it. Gap 1 lies behind the last wagon, so 3.0 kills there. Behind kind 4 even height 0
    // does not.
    struct Case {
        uint8_t kinds[2];
        size_t gap;
        long double height;
        bool dies;
    };
    const Case cases[] = {
        {{2, 1}, 0, 3.0L, false}, {{2, 1}, 0, 2.1L, true},  {{3, 2}, 0, 3.0L, true},
        {{2, 3}, 1, 3.0L, true},  {{4, 2}, 0, 0.0L, false}, {{1, 2}, 0, 2.0L, true},
    };
    for (const Case& c : cases) {
        G().Wagons.clear();
        AddWagon(*P, c.kinds[0], TVector2{-20, -6.1f});
        AddWagon(*P, c.kinds[1], TVector2{4.8f, -6.1f});
        // An earlier row may have killed him, and a flag left over would count as a death in this
        // one.
        H().Dying = 0;
        StandInGap(c.gap, c.height);
        Frame();
        EXPECT_EQ(H().Dying != 0, c.dies) << int(c.kinds[0]) << int(c.kinds[1]) << " " << c.gap;
    }
}

// A long fight with random keys, terrorists, props, bonuses and hits: everything the hero
// does stays within its tables, and (under the sanitizers) nothing reads out of range.
TEST_F(PlayHero, ALongScriptedFightKeepsTheHeroSound) {
    // A fixed seed gives the same key presses on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    AddProp<TBox>(8, -8);
    AddProp<TLowBeam>(30, -3);
    AddProp<TWindowFire>(-4, 0);
    AddProp<TTruck>(-12, -8);
    size_t hits = 0;
    // Six targets from x 4 to 39 at two heights, all counting into one total, which has to outlive
    // them.
    for (int i = 0; i < 6; ++i) AddTerrorist(4 + i * 7, -8 + (i % 2) * 4).Tally = &hits;
    int restarts = 0;
    for (int kind = 1; kind <= 7; ++kind) {
        // In this fixture the position comes first and the kind last.
        auto& b = AddBonus(3 + 2 * kind, 2, kind);
        b.Flying = 1;
    }
    const int keys[] = {Up, Down, Left, Right, Z, LCtrl, Pad0};
    ChangeLives(*P, 9);
    for (int frame = 0; frame < 6000; ++frame) {
        // Keys change once in 6 frames, and each is then down with a chance of one in three, so
        // opposite keys are often held together.
        if (frame % 6 == 0)
            for (int k : keys) (rng() % 3 == 0) ? Press(k) : Release(k);
        if (frame % 500 == 0) ChangeWeapon(*P, 1 + static_cast<int32_t>(rng() % 5));
        // Steady hits make sure that deaths and replays happen during the run, whatever the keys
        // do.
        if (frame % 97 == 0) DamageHero(*P, 1);
        if (frame % 400 == 0) {
            G().SetArmor(3);
            for (auto& b : G().Bonuses)
                if (!b->Taken) b->Spawn();
        }
        // The world stops once an outcome is set, so the level is started again before the next
        // frame.
        if (!Playing()) {
            ++restarts;
            // Back into play as the level start would.
            if (G().Props.empty()) AddProp<TBox>(8, -8);
            StartLevel(false);
        }
        Frame();
        const THero& h = H();
        // The frame and aim numbers pick pictures from tables, so each has to stay within its
        // range.
        ASSERT_GE(h.LegsFrame, 1);
        ASSERT_LE(h.LegsFrame, 7);
        ASSERT_GE(h.Aim, 1);
        ASSERT_LE(h.Aim, 5);
        ASSERT_GE(h.LieFrame, 1);
        ASSERT_LE(h.LieFrame, 2);
        ASSERT_GE(h.DieFrame, 1);
        ASSERT_LE(h.DieFrame, 4);
        ASSERT_GE(h.Charge, 0);
        ASSERT_LE(h.Charge, 10);
        ASSERT_GE(h.Y, h.GroundY - 1.5L - 1);
        // Standing, lying, sitting and dying exclude one another. None of them showing is
        // accepted, two at once is not.
        int poses = 0;
        poses += Visible(HL().BSprite) ? 1 : 0;
        poses += Visible(HL().LieSprite) ? 1 : 0;
        poses += Visible(HL().SitSprite) ? 1 : 0;
        poses += Visible(HL().DieSprite) ? 1 : 0;
        ASSERT_LE(poses, 1) << frame << " b" << Visible(HL().BSprite) << " lie"
                            << Visible(HL().LieSprite) << " sit" << Visible(HL().SitSprite)
                            << " die" << Visible(HL().DieSprite) << " lying" << int(h.Lying)
                            << " jc" << int(h.JumpCrouch) << " lc" << int(h.LandCrouch) << " up"
                            << iKeyDown(Up) << " down" << iKeyDown(Down) << " outcome"
                            << int(outcome);
    }
    // Without a hit and a restart the run would have missed the situations it is meant to cover.
    EXPECT_GT(hits, 0u);
    EXPECT_GT(restarts, 0);
}

TEST_F(PlayHero, UpAndDownTogetherNeverCrouchAndLieAtOnce) {
    Press(Up);
    Frame(4);
    // Down arrives while the jump is being prepared; the jump has to win, and the hero must not
    // lie down as well.
    Press(Down);
    Frame(); // the take-off begins
    EXPECT_EQ(H().JumpCrouch, 1);
    EXPECT_EQ(H().Lying, 0);
    Frame(30);
    EXPECT_EQ(H().Rising || H().Falling || H().LandCrouch, true);
    EXPECT_EQ(H().Lying, 0);
}

} // namespace
