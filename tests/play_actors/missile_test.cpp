#include "play_actors/actors_fixture.h"

namespace {

class TerrMissileTest : public ActorsFixture {
  protected:
    // Missile 9 of a standing terrorist at x facing the hero, fired this frame.
    TMissile& Fire(long double x, bool facingRight) {
        TTerrorist& t = AddTerrorist(1, x, facingRight, false);
        owner = &t;
        Frame(t);
        EXPECT_EQ(t.Missiles[9]->MissileFree, 0);
        return *t.Missiles[9];
    }
    // Frames until the missile is free again (or the limit).
    int FlyOut(TMissile& m, int limit = 200) {
        int frames = 0;
        while (!m.MissileFree && frames < limit) {
            m.Update();
            ++frames;
        }
        return frames;
    }
    TTerrorist* owner = nullptr;
};

TEST_F(TerrMissileTest, StopsAtASolidPropButPassesThroughFire) {
    H().X = 14;
    AddProp<TWindowFire>(2, H().Y); // the missile starts inside it
    TBox& box = AddProp<TBox>(6, H().GroundY);
    TMissile& m = Fire(-1, true);
    const int energy = G().GetEnergy();
    FlyOut(m);
    EXPECT_EQ(m.MissileFree, 1);
    EXPECT_FALSE(Visible(Look(*owner).Missiles[9]));
    // Stopped on the box's near side, not past it.
    EXPECT_GE(m.MissileX + m.MissileHalfWidth, box.X - box.HalfWidth);
    EXPECT_LT(m.MissileX, box.X);
    EXPECT_EQ(G().GetEnergy(), energy);
}

TEST_F(TerrMissileTest, HitsTheHeroOnceEvenOverAProp) {
    H().X = 8;
    G().SetArmor(3);
    // The box stands right under the hero, so the missile meets both in the same frame.
    AddProp<TBox>(8, H().GroundY);
    TMissile& m = Fire(-4, true);
    FlyOut(m);
    EXPECT_EQ(m.MissileFree, 1);
    EXPECT_EQ(G().GetArmor(), 2);
}

TEST_F(TerrMissileTest, RunsOutAfter81FramesAnd40HalfUnits) {
    H().X = -100; // behind, never reached
    TTerrorist& t = AddTerrorist(1, -90, false, false);
    Frame(t);
    TMissile& m = *t.Missiles[9];
    H().X = 500; // now far away: the missile meets nothing
    const long double start = m.MissileX;
    EXPECT_EQ(FlyOut(m), 81);
    EXPECT_NEAR(static_cast<double>(start - m.MissileX), 40.5, 1e-9);
    EXPECT_FALSE(Visible(Look(t).Missiles[9]));
}

} // namespace
