#include "world/world_fixture.h"

namespace {

class PropsTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
    }
};

struct SpriteRow {
    PropKind kind;
    const char* texture;
    float scaleX, scaleY;
    long double halfWidth, halfHeight, dx, dy;
};

TEST_F(PropsTest, EveryKindBuildsAndPlacesItsSprite) {
    const SpriteRow rows[] = {
        {PropKind::Box, "data/box.png", 6.4f, 6.4f, 1.5L, 1.2L, 0, -0.2L},
        {PropKind::BlackCar, "data/BlackCar.png", 9.075f, 3.2f, 5.0L, 1.0L, 0, 0},
        {PropKind::YellowCar, "data/YellowCar.png", 5.775f, 3.5f, 2.0L, 0.5L, 1.0L, 0},
        {PropKind::Truck, "data/Truck.png", 13.025f, 5.9f, 3.0L, 3.4L, 3.0L, 1.6L},
        {PropKind::LowBeam, "data/LowBeam.png", 22.5f, 5.25f, 15.0L, 0.5L, 0, -3.0L},
    };
    // Made by the factory that the level generator and the saved game use.
    for (const SpriteRow& row : rows) {
        std::unique_ptr<TFirstPlaneThing> prop = MakeProp(*P, row.kind);
        ASSERT_TRUE(prop) << row.texture;
        prop->Build();
        EXPECT_EQ(prop->Kind(), row.kind);
        EXPECT_EQ(prop->X, 0);
        EXPECT_EQ(prop->HalfWidth, row.halfWidth) << row.texture;
        EXPECT_EQ(prop->HalfHeight, row.halfHeight) << row.texture;
        prop->X = 10;
        prop->Y = -8;
        G().Props.push_back(std::move(prop));
        const Handle sprite = V().Props.Props.back().Sprite;
        const auto view = E().sprite(sprite);
        EXPECT_EQ(view.texturePath, row.texture);
        EXPECT_EQ(view.priority, 2);
        EXPECT_FLOAT_EQ(view.scale.x, row.scaleX);
        EXPECT_FLOAT_EQ(view.scale.y, row.scaleY);
        EXPECT_FLOAT_EQ(view.location.x, static_cast<float>(10 + row.dx)) << row.texture;
        EXPECT_FLOAT_EQ(view.location.y, static_cast<float>(-8 + row.dy)) << row.texture;
        ShowProps(*P);
        EXPECT_TRUE(E().sprite(sprite).visible);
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

TEST_F(PropsTest, AWagonRoofIsAnInvisibleBox) {
    const int sprites = E().spriteCount();
    TVagonRectangle& roof = AddProp<TVagonRectangle>(5, -6);
    EXPECT_EQ(roof.HalfWidth, 26.0L);
    EXPECT_EQ(roof.HalfHeight, 5.6L);
    ShowProps(*P);
    HideProps(*P);
    EXPECT_EQ(V().Props.Props.back().Sprite, 0);
    EXPECT_EQ(V().Props.Props.back().Particle, 0);
    EXPECT_EQ(E().spriteCount(), sprites);
    EXPECT_FALSE(roof.IsFire());
}

TEST_F(PropsTest, AFireEmitterStaysWhereItsFirstPlacePutIt) {
    TWindowFire& fire = AddProp<TWindowFire>(16, 3.2L);
    EXPECT_TRUE(fire.IsFire());
    EXPECT_EQ(fire.HalfWidth, 2.3L);
    EXPECT_EQ(fire.HalfHeight, 1.6L);
    const Handle particle = V().Props.Props.back().Particle;
    auto view = E().particle(particle);
    EXPECT_NEAR(view.emitterLocation.x, 16 * 5.5 / 16, 1e-5);
    EXPECT_NEAR(view.emitterLocation.y, 3.2 * 5.5 / 16, 1e-5);
    for (int i = 0; i < 50; ++i) ScrollWorld(*P);
    EndFrame();
    view = E().particle(particle);
    EXPECT_NEAR(fire.X, 6, 1e-9);
    EXPECT_NEAR(view.emitterLocation.x, 5.5, 1e-5);
    EXPECT_NEAR(view.gravity.x, 6 * 4.4 / 16, 1e-5);
    EXPECT_NEAR(view.gravity.y, 3.2 * 4.4 / 16 + 0.5, 1e-5);
    EXPECT_NEAR(view.gravity.z, 8, 1e-6);
    // The camera went with the scroll, so the flames are seen further left.
    EXPECT_NEAR(E().cameraLocation().x, 50 * 0.06875, 1e-4);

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
