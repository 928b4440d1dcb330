#include "world/hero/hero_missiles.h"
#include "world/world_fixture.h"

#include <tuple>

namespace {

class HeroTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
        H().GroundY = -8;
    }
    TVector2 At(Handle s) { return E().sprite(s).location; }
    std::string Shows(Handle s) { return E().sprite(s).texturePath; }
};

TEST_F(HeroTest, ABuiltHeroFacesRightOnFrameOne) {
    EXPECT_EQ(H().FacingRight, 1);
    EXPECT_EQ(Shows(HL().BSprite), "data/hbr1.png");
    EXPECT_EQ(Shows(HL().WSprite), "data/hwr1.png");
    EXPECT_EQ(Shows(HL().SSprite), "data/hsr1.png");
    EXPECT_EQ(Shows(HL().BShSprite), "data/hbshr1.png");
    EXPECT_EQ(Shows(HL().ShSprite), "data/hshr1.png");
    EXPECT_EQ(Shows(HL().LieSprite), "data/hlr1.png");
    EXPECT_EQ(Shows(HL().SitSprite), "data/hsitr.png");
    EXPECT_EQ(Shows(HL().DieSprite), "data/hdr1.png");
    EXPECT_EQ(Shows(HL().ArmorSprite), "data/armor.png");
    EXPECT_EQ(Shows(HL().SplashCSprite), "data/SplashC.png");
    EXPECT_FLOAT_EQ(E().sprite(HL().WSprite).scale.y, 3.75f);
    EXPECT_FLOAT_EQ(E().sprite(HL().DieSprite).scale.x, 4.625f);
    EXPECT_EQ(H().StandCooldown, 5);
    EXPECT_EQ(H().HalfHeight, 1.9L);
    EXPECT_EQ(H().HalfWidth, 1.5L);
}

TEST_F(HeroTest, ThePoolsAreBuiltFree) {
    EXPECT_EQ(H().MissilesA.size(), 15u);
    EXPECT_EQ(H().MissilesB.size(), 45u);
    EXPECT_EQ(H().MissilesC.size(), 15u);
    EXPECT_EQ(H().MissilesE.size(), 15u);
    EXPECT_EQ(H().MissilesS.size(), 5u);
    ASSERT_EQ(H().Flames.size(), 15u);
    int missiles = 0;
    H().ForEachMissile([&](TMissile& m) {
        ++missiles;
        EXPECT_EQ(m.MissileFree, 1);
        EXPECT_EQ(m.BuiltFacing, 1);
        EXPECT_EQ(m.MissileHalfWidth, 0.44L);
    });
    EXPECT_EQ(missiles, 95);
    for (const auto* pool :
         {&HL().MissilesA, &HL().MissilesB, &HL().MissilesC, &HL().MissilesE, &HL().MissilesS})
        for (Handle m : *pool) EXPECT_TRUE(E().sprite(m).exists);
    EXPECT_EQ(E().sprite(HL().MissilesC[0]).texturePath, "data/hmC.png");
    EXPECT_EQ(E().sprite(HL().MissilesE[0]).texturePath, "data/hmE1.png");
    EXPECT_EQ(E().sprite(HL().MissilesS[0]).texturePath, "data/hmA.png");
    EXPECT_FLOAT_EQ(E().sprite(HL().MissilesS[0]).scale.x, 3.4f);
    EXPECT_EQ(H().Flames[0].Reach, 0);
    EXPECT_EQ(H().Flames[14].Reach, 7);
    EXPECT_GT(H().Flames[0].TurnRate, H().Flames[14].TurnRate);
    EXPECT_TRUE(E().particle(HL().Flames[3].Particle).exists);
}

// Expected places: (sprite, x, y) for the hero at X = 2, Y = -8 on ground -8.
using Place = std::tuple<Handle HeroLook::*, float, float>;

TEST_F(HeroTest, LayersForBothFacingsAndDuringAJump) {
    H().X = 2;
    H().Y = -8;
    H().PlaceLayers();
    const std::vector<Place> right = {
        {&HeroLook::ShSprite, 1.8f, -9}, {&HeroLook::BShSprite, 1.7f, -8.75f},
        {&HeroLook::BSprite, 2, -6.9f},  {&HeroLook::WSprite, 2.48f, -7.5f},
        {&HeroLook::SSprite, 1.9f, -9},  {&HeroLook::LieSprite, 2, -8},
        {&HeroLook::DieSprite, 1, -8},   {&HeroLook::ArmorSprite, 2, -8}};
    for (auto [s, x, y] : right) {
        EXPECT_NEAR(At(HL().*s).x, x, 1e-5) << HL().*s;
        EXPECT_NEAR(At(HL().*s).y, y, 1e-5) << HL().*s;
    }

    H().Face(0);
    H().PlaceLayers();
    const std::vector<Place> left = {
        {&HeroLook::ShSprite, 2.2f, -9}, {&HeroLook::BShSprite, 2.3f, -8.75f},
        {&HeroLook::BSprite, 2, -6.9f},  {&HeroLook::WSprite, 1.52f, -7.5f},
        {&HeroLook::SSprite, 2.1f, -9},  {&HeroLook::DieSprite, 3, -8}};
    for (auto [s, x, y] : left) {
        EXPECT_NEAR(At(HL().*s).x, x, 1e-5) << HL().*s;
        EXPECT_NEAR(At(HL().*s).y, y, 1e-5) << HL().*s;
    }

    // At the top of a jump the body has risen 2 with Y, the ground layers by JumpStep / 10.
    H().JumpStep = 20;
    H().Y = -6;
    H().PlaceLayers();
    EXPECT_NEAR(At(HL().BSprite).y, -4.9f, 1e-5);
    EXPECT_NEAR(At(HL().SSprite).y, -7, 1e-5);
    EXPECT_NEAR(At(HL().ShSprite).y, -7, 1e-5);
    EXPECT_NEAR(At(HL().BShSprite).y, -6.75f, 1e-5);
    // Half-way, the ground layers are at a tenth per step, not at Y.
    H().JumpStep = 7;
    H().Y = -5;
    H().SupportLift = 1.5L;
    H().PlaceLayers();
    EXPECT_NEAR(At(HL().ShSprite).y, -8 + 1.5 + 0.7 - 1, 1e-5);
    EXPECT_NEAR(At(HL().SSprite).y, -6, 1e-5);
}

TEST_F(HeroTest, HiddenLayersAreStillPlaced) {
    H().Pose(kOnFootHidden);
    H().X = -4;
    H().PlaceLayers();
    EXPECT_FALSE(E().sprite(HL().BSprite).visible);
    EXPECT_NEAR(At(HL().BSprite).x, -4, 1e-6);
}

TEST_F(HeroTest, AimTurnsTheUpperBody) {
    const int textures = E().textureCount();
    H().SetAim(4);
    EXPECT_EQ(H().WFrame, 4);
    EXPECT_EQ(Shows(HL().BSprite), "data/hbr4.png");
    EXPECT_EQ(Shows(HL().BShSprite), "data/hbshr4.png");
    EXPECT_EQ(Shows(HL().WSprite), "data/hwr4.png");
    EXPECT_EQ(Shows(HL().SSprite), "data/hsr1.png");
    H().SetAim(4);
    EXPECT_EQ(Shows(HL().WSprite), "data/hwr4.png");
    H().Face(0);
    EXPECT_EQ(Shows(HL().WSprite), "data/hwl4.png");
    H().SetAim(1);
    EXPECT_EQ(Shows(HL().BSprite), "data/hbl1.png");
    EXPECT_EQ(E().textureCount(), textures); // swaps make no textures
}

TEST_F(HeroTest, TurningRetexturesEveryLayerAtItsFrame) {
    H().SetAim(2);
    H().LegsFrame = 6;
    H().DieFrame = 3;
    H().Face(0);
    EXPECT_EQ(Shows(HL().BSprite), "data/hbl2.png");
    EXPECT_EQ(Shows(HL().BShSprite), "data/hbshl2.png");
    EXPECT_EQ(Shows(HL().WSprite), "data/hwl2.png");
    EXPECT_EQ(Shows(HL().SSprite), "data/hsl6.png");
    EXPECT_EQ(Shows(HL().ShSprite), "data/hshl6.png");
    EXPECT_EQ(Shows(HL().LieSprite), "data/hll1.png");
    EXPECT_EQ(Shows(HL().SitSprite), "data/hsitl.png");
    EXPECT_EQ(Shows(HL().DieSprite), "data/hdl3.png");
    H().Face(1);
    EXPECT_EQ(Shows(HL().SSprite), "data/hsr6.png");
    EXPECT_EQ(Shows(HL().DieSprite), "data/hdr3.png");
}

TEST_F(HeroTest, StartWalkTurnsAndWalks) {
    H().LegsFrame = 3;
    H().StartWalk(0);
    EXPECT_EQ(H().FacingRight, 0);
    EXPECT_EQ(H().Walking, 1);
    EXPECT_EQ(H().LegsFrame, 1);
    EXPECT_EQ(Shows(HL().SSprite), "data/hsl1.png");
    H().Falling = 1;
    H().StartWalk(0);
    EXPECT_EQ(H().Walking, 0);
}

TEST_F(HeroTest, AMissileFliesStraightAndFreesItselfAfter81Frames) {
    TMissile& m = *H().MissilesA[0];
    m.MissileFree = 0;
    m.MissileAngle = 0;
    m.MissileX = 0;
    m.MissileY = 0;
    for (int i = 0; i < 80; ++i) m.Update();
    EXPECT_EQ(m.MissileFree, 0);
    EXPECT_NEAR(m.MissileX, 40, 1e-9);
    m.Update();
    EXPECT_EQ(m.MissileFree, 1);
}

TEST_F(HeroTest, ALevelShotStopsAtAPropAndAnUpwardShotPassesOver) {
    auto box = std::make_unique<TBox>(*P);
    box->Build();
    box->X = 3;
    box->Y = 0;
    G().Props.push_back(std::move(box));
    TMissile& level = *H().MissilesA[0];
    TMissile& up = *H().MissilesA[1];
    for (auto [m, angle] : {std::pair{&level, 0.0L}, std::pair{&up, 0.785398L}}) {
        m->MissileFree = 0;
        m->MissileAngle = angle;
        m->MissileX = m->MissileY = 0;
    }
    for (int i = 0; i < 4; ++i) {
        level.Update();
        up.Update();
    }
    EXPECT_EQ(level.MissileFree, 1);
    EXPECT_EQ(up.MissileFree, 0);
}

} // namespace
