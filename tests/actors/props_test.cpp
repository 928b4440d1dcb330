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
        SetUpWorld(*P);
    }
};

TEST_F(PropsTest, EveryKindShowsAGeneratedPictureDrawnOverItsHitBox) {
    // Made by the factory that the level generator and the saved game use.
    for (PropKind kind : {PropKind::Box, PropKind::BlackCar, PropKind::YellowCar, PropKind::Truck,
                          PropKind::LowBeam}) {
        std::unique_ptr<TFirstPlaneThing> made = MakeProp(*P, kind);
        ASSERT_TRUE(made) << int(kind);
        made->Build();
        G().Props.push_back(std::move(made));
        TFirstPlaneThing& prop = *G().Props.back();
        const Handle sprite = V().Props.Props.back().Sprite;
        const std::string picture = E().sprite(sprite).texturePath;
        SCOPED_TRACE(picture);
        EXPECT_EQ(prop.Kind(), kind);
        EXPECT_TRUE(E().texture(E().sprite(sprite).texture).loaded);
        EXPECT_GT(prop.HalfWidth, 0);
        EXPECT_GT(prop.HalfHeight, 0);

        prop.X = 1;
        prop.Y = -2;
        const Picture without = Shoot(E(), "without.png");
        ShowProps(*P);
        EXPECT_TRUE(E().sprite(sprite).visible);
        const Picture with = Shoot(E(), "with.png");
        const PixelBox hits = BoxAround(prop.X, prop.Y, prop.HalfWidth, prop.HalfHeight);
        EXPECT_GT(ShareChanged(with, without, hits), 0.6) << "what can be hit is drawn";

        // Moved, the picture goes along by as much.
        const TVector2 before = E().sprite(sprite).location;
        prop.X += 3;
        prop.Y += 1;
        EXPECT_FLOAT_EQ(E().sprite(sprite).location.x, before.x + 3);
        EXPECT_FLOAT_EQ(E().sprite(sprite).location.y, before.y + 1);

        HideProps(*P);
        EXPECT_FALSE(E().sprite(sprite).visible);
        G().Props.pop_back();
        EXPECT_FALSE(E().sprite(sprite).exists);
    }
}

TEST_F(PropsTest, ABoxTextureIsMadeOnceAndKeptAcrossLevels) {
    const int textures = E().textureCount();
    AddProp<TBox>(0, -8);
    const Handle texture = V().Props.KindTextures[static_cast<size_t>(PropKind::Box)];
    EXPECT_NE(texture, 0);
    EXPECT_EQ(E().textureCount(), textures + 1);
    AddProp<TBox>(10, -8);
    EXPECT_EQ(E().textureCount(), textures + 1);
    EXPECT_EQ(E().sprite(V().Props.Props[0].Sprite).texture, texture);
    ClearLevel(*P);
    EXPECT_EQ(V().Props.KindTextures[static_cast<size_t>(PropKind::Box)], texture);
    EXPECT_TRUE(E().texture(texture).exists);
    AddProp<TBox>(0, -8);
    EXPECT_EQ(E().sprite(V().Props.Props[0].Sprite).texture, texture);
}

TEST_F(PropsTest, AWagonRoofIsAHitBoxWithNothingDrawn) {
    const int sprites = E().spriteCount();
    TVagonRectangle& roof = AddProp<TVagonRectangle>(5, -6);
    EXPECT_GT(roof.HalfWidth, 0);
    EXPECT_GT(roof.HalfHeight, 0);
    ShowProps(*P);
    HideProps(*P);
    EXPECT_EQ(V().Props.Props.back().Sprite, 0);
    EXPECT_EQ(V().Props.Props.back().Particle, 0);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_FALSE(roof.IsFire());
}

TEST_F(PropsTest, AFireBurnsWhereItWasFirstPlacedWhileTheWorldScrolls) {
    TWindowFire& fire = AddProp<TWindowFire>(4, 3.2L);
    EXPECT_TRUE(fire.IsFire());
    EXPECT_GT(fire.HalfWidth, 0);
    EXPECT_GT(fire.HalfHeight, 0);
    const Handle particle = V().Props.Props.back().Particle;
    const auto first = E().particle(particle);
    const float camera = E().cameraLocation().x;
    for (int i = 0; i < 50; ++i) ScrollWorld(*P);
    const auto later = E().particle(particle);
    EXPECT_LT(fire.X, 4) << "the fire scrolled with the world";
    // Its flames start where they did; the camera went with the scroll instead, so they
    // are seen further left. They lean with the fire.
    EXPECT_EQ(later.emitterLocation.x, first.emitterLocation.x);
    EXPECT_EQ(later.emitterLocation.y, first.emitterLocation.y);
    EXPECT_GT(E().cameraLocation().x, camera);
    EXPECT_LT(later.gravity.x, first.gravity.x);
    EXPECT_EQ(later.gravity.y, first.gravity.y);

    ShowProps(*P);
    EmitFires(*P);
    EXPECT_TRUE(E().particle(particle).visible);
    EXPECT_GT(E().particle(particle).alive, 0);
    HideProps(*P);
    EXPECT_FALSE(E().particle(particle).visible);

    ClearLevel(*P);
    EXPECT_FALSE(E().particle(particle).exists);
}

TEST_F(PropsTest, RoundFiresUseTheClotParticle) {
    TRoundFire& fire = AddProp<TRoundFire>(0, 0);
    EXPECT_EQ(fire.Kind(), PropKind::RoundFire);
    EXPECT_TRUE(E().particle(V().Props.Props.back().Particle).exists);
}

} // namespace
