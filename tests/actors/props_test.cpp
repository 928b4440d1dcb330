// Props, by how they relate: every kind the factory makes shows a generated picture that is
// drawn over its hit box and goes with the prop; a box's picture is made once; a wagon's
// roof is a hit box with nothing drawn; a fire's flames start where it was first placed
// and stay there while the world scrolls.
#include "world/pictures.h"
#include "world/world_fixture.h"

namespace {

class PropsTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        G().SetUpWorld();
    }
};

TEST_F(PropsTest, EveryKindShowsAGeneratedPictureDrawnOverItsHitBox) {
    // Made by the factory that the level generator and the saved game use.
    for (PropKind kind : {PropKind::Box, PropKind::BlackCar, PropKind::YellowCar, PropKind::Truck,
                          PropKind::LowBeam}) {
        std::unique_ptr<TFirstPlaneThing> prop = MakeProp(*P, kind);
        ASSERT_TRUE(prop) << int(kind);
        prop->Build();
        const std::string picture = E().sprite(prop->Sprite).texturePath;
        SCOPED_TRACE(picture);
        EXPECT_EQ(prop->Kind(), kind);
        EXPECT_TRUE(E().texture(E().sprite(prop->Sprite).texture).loaded);
        EXPECT_GT(prop->HalfWidth, 0);
        EXPECT_GT(prop->HalfHeight, 0);

        prop->X = 1;
        prop->Y = -2;
        prop->Place();
        const Picture without = Shoot(E(), "without.png");
        prop->Show();
        EXPECT_TRUE(E().sprite(prop->Sprite).visible);
        const Picture with = Shoot(E(), "with.png");
        const PixelBox hits = BoxAround(prop->X, prop->Y, prop->HalfWidth, prop->HalfHeight);
        EXPECT_GT(ShareChanged(with, without, hits), 0.6) << "what can be hit is drawn";

        // Moved, the picture goes along by as much.
        const TVector2 before = E().sprite(prop->Sprite).location;
        prop->X += 3;
        prop->Y += 1;
        prop->Place();
        EXPECT_FLOAT_EQ(E().sprite(prop->Sprite).location.x, before.x + 3);
        EXPECT_FLOAT_EQ(E().sprite(prop->Sprite).location.y, before.y + 1);

        prop->Hide();
        EXPECT_FALSE(E().sprite(prop->Sprite).visible);
        const Handle sprite = prop->Sprite;
        prop.reset();
        EXPECT_FALSE(E().sprite(sprite).exists);
    }
}

TEST_F(PropsTest, ABoxTextureIsMadeOnceAndKeptAcrossLevels) {
    const int textures = E().textureCount();
    TBox& first = AddProp<TBox>(0, -8);
    const Handle texture = G().BoxTexture;
    EXPECT_NE(texture, 0);
    EXPECT_EQ(E().textureCount(), textures + 1);
    AddProp<TBox>(10, -8);
    EXPECT_EQ(E().textureCount(), textures + 1);
    EXPECT_EQ(E().sprite(first.Sprite).texture, texture);
    G().ClearLevel();
    EXPECT_EQ(G().BoxTexture, texture);
    EXPECT_TRUE(E().texture(texture).exists);
    TBox& later = AddProp<TBox>(0, -8);
    EXPECT_EQ(E().sprite(later.Sprite).texture, texture);
}

TEST_F(PropsTest, AWagonRoofIsAHitBoxWithNothingDrawn) {
    const int sprites = E().spriteCount();
    TVagonRectangle& roof = AddProp<TVagonRectangle>(5, -6);
    EXPECT_GT(roof.HalfWidth, 0);
    EXPECT_GT(roof.HalfHeight, 0);
    roof.Show();
    roof.Hide();
    roof.Place();
    EXPECT_EQ(roof.Sprite, 0);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_FALSE(roof.IsFire());
}

TEST_F(PropsTest, AFireBurnsWhereItWasFirstPlacedWhileTheWorldScrolls) {
    TWindowFire& fire = AddProp<TWindowFire>(4, 3.2L);
    EXPECT_TRUE(fire.IsFire());
    EXPECT_GT(fire.HalfWidth, 0);
    EXPECT_GT(fire.HalfHeight, 0);
    const auto first = E().particle(fire.Particle);
    const float camera = E().cameraLocation().x;
    for (int i = 0; i < 50; ++i) ScrollWorld(*P);
    PlaceWorldSprites(*P);
    const auto later = E().particle(fire.Particle);
    EXPECT_LT(fire.X, 4) << "the fire scrolled with the world";
    // Its flames start where they did; the camera went with the scroll instead, so they
    // are seen further left. They lean with the fire.
    EXPECT_EQ(later.emitterLocation.x, first.emitterLocation.x);
    EXPECT_EQ(later.emitterLocation.y, first.emitterLocation.y);
    EXPECT_GT(E().cameraLocation().x, camera);
    EXPECT_LT(later.gravity.x, first.gravity.x);
    EXPECT_EQ(later.gravity.y, first.gravity.y);

    fire.Show();
    fire.Emit();
    EXPECT_TRUE(E().particle(fire.Particle).visible);
    EXPECT_GT(E().particle(fire.Particle).alive, 0);
    fire.Hide();
    EXPECT_FALSE(E().particle(fire.Particle).visible);

    const Handle particle = fire.Particle;
    G().ClearLevel();
    EXPECT_FALSE(E().particle(particle).exists);
}

TEST_F(PropsTest, RoundFiresUseTheClotParticle) {
    TRoundFire& fire = AddProp<TRoundFire>(0, 0);
    EXPECT_EQ(fire.Kind(), PropKind::RoundFire);
    EXPECT_TRUE(E().particle(fire.Particle).exists);
}

} // namespace
