/*
 * Checks how a level's scenery is laid out and how it moves, comparing the positions in the rules
 * with the sprites drawn from them. Movement comes from two sources: EndFrame carries a train's
 * landscape along by itself, and ScrollWorld shifts the world by one step for a walking hero.
 * Tiles go round in a strip of four, 32 units apart, while the hero's ScrollDistance decides when
 * the world stops and he moves instead. The fixture sets up the world but leaves building the
 * level to each test, since city and train differ.
 */
#include "world/world_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

class SceneryTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
    }
    // True when v is a whole number of tenths, give or take 0.0001 units. The float nearest 95.9
    // passes, its error being far smaller, while 95.901 gives 959.01 tenths and fails.
    static bool OnGrid(float v) {
        const double tenths = static_cast<double>(v) * 10;
        return std::fabs(tenths - std::round(tenths)) < 1e-3;
    }
};

TEST(LevelKind, EveryThirdLevelIsATrainLevel) {
    for (int level : {1, 2, 4, 5, 7}) EXPECT_FALSE(IsTrainLevel(level)) << level;
    for (int level : {3, 6, 9, 300}) EXPECT_TRUE(IsTrainLevel(level)) << level;
    EXPECT_EQ(GroundYOf(false), -8);
    EXPECT_EQ(GroundYOf(true), -6);
}

TEST_F(SceneryTest, LayersOfACityAndATrainLevel) {
    BuildLevel(false);
    EXPECT_EQ(E().sprite(V().Scenery.Back[3].Sprite).texturePath, "data/BackgroundCity4.jpg");
    // Back tiles take pictures 1 to 4 in order, but the third front tile shows picture 1 again.
    // Tile i starts at x = 32 * i, so tile 3 stands at 96.
    EXPECT_EQ(E().sprite(V().Scenery.Front[2].Sprite).texturePath, "data/ForegroundCity1.png");
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Back[1].Sprite).location.x, 32);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Back[1].Sprite).location.y, 3.0f);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Front[3].Sprite).location.x, 96);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Front[3].Sprite).scale.y, 5);
    ClearLevel(*P);

    BuildLevel(true);
    EXPECT_EQ(E().sprite(V().Scenery.Back[3].Sprite).texturePath, "data/BackgroundTrain4.png");
    EXPECT_EQ(E().sprite(V().Scenery.Front[1].Sprite).texturePath, "data/ForegroundTrain2.png");
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Back[0].Sprite).location.y, 2.8f);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Front[0].Sprite).location.y, -9.2f);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Back[0].Sprite).scale.y, 11.5f);
    EXPECT_EQ(E().sprite(V().Scenery.Back[0].Sprite).priority, 2);
}

TEST_F(SceneryTest, BuildingsAndWagonsShareOneTexturePerKind) {
    BuildLevel(false);
    // A second building of kind 3; the level's own Buildings[1] is already of that kind, so both
    // must use the one texture in BuildingTextures[3].
    AddBuilding(*P, 3, TVector2{90, BuildingKinds[3].y});
    EXPECT_EQ(E().sprite(V().Scenery.Buildings[1].Sprite).texture,
              E().sprite(V().Scenery.Buildings.back().Sprite).texture);
    EXPECT_EQ(E().sprite(V().Scenery.Buildings[1].Sprite).texture, V().Scenery.BuildingTextures[3]);
    EXPECT_TRUE(E().texture(V().Scenery.BuildingTextures[3]).loaded);
    EXPECT_EQ(E().sprite(V().Scenery.Buildings[0].Sprite).priority, 2);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Buildings[0].Sprite).scale.x, 21.15f);
    ClearLevel(*P);
    BuildLevel(true);
    EXPECT_TRUE(E().texture(V().Scenery.WagonTextures[4]).loaded);
    const Handle wagon4 = V().Scenery.WagonTextures[4];
    ClearLevel(*P);
    BuildLevel(true);
    EXPECT_EQ(V().Scenery.WagonTextures[4], wagon4); // wagon textures stay for the run
}

TEST_F(SceneryTest, ATrainLandscapeMovesWithTheHeroStandingStill) {
    BuildLevel(true);
    const float wagon = G().Wagons[0].Pos.x;
    const long double roof = G().Props[0]->X;
    const float back = G().BackTiles[0].Pos.x, front = G().FrontTiles[0].Pos.x;
    for (int frame = 0; frame < 10; ++frame) EndFrame();
    for (int i = 0; i < 4; ++i) {
        // Ten frames at 0.1 move the background by 1, and at 0.2 the foreground by 2. Tile 3 of
        // the background thus goes from 96 to 95, counted from where the level start left it.
        EXPECT_NEAR(G().BackTiles[i].Pos.x, back + 32 * i - 1.0, 1e-4);
        EXPECT_NEAR(G().FrontTiles[i].Pos.x, front + 32 * i - 2.0, 1e-4);
        EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Back[i].Sprite).location.x, G().BackTiles[i].Pos.x);
    }
    EXPECT_EQ(G().Wagons[0].Pos.x, wagon);
    EXPECT_EQ(G().Props[0]->X, roof);
    // The landscape's own movement must not count as progress through the level.
    EXPECT_EQ(H().ScrollDistance, 0);
}

TEST_F(SceneryTest, ACityLandscapeStandsStillWithoutTheHero) {
    BuildLevel(false);
    for (int frame = 0; frame < 10; ++frame) EndFrame();
    EXPECT_EQ(G().BackTiles[1].Pos.x, 32);
    EXPECT_EQ(G().FrontTiles[1].Pos.x, 32);
}

TEST_F(SceneryTest, TilesStayOnTheGridAndWrapBelowMinus32) {
    BuildLevel(true);
    // Background tiles step one tenth a frame: tile 1 reaches -32 after 320 frames (the
    // level start placed them once already).
    for (int frame = 1; frame < 320; ++frame) EndFrame();
    EXPECT_NEAR(G().BackTiles[0].Pos.x, -32, 1e-4);
    EndFrame(); // -32.1 goes round in the same frame
    // The strip is 4 * 32 = 128 units long, so -32.1 becomes 95.9 and keeps the tenth by which it
    // overshot. Going to a flat 96 would open a gap beside the next tile.
    EXPECT_NEAR(G().BackTiles[0].Pos.x, 95.9, 1e-4);
    EXPECT_NEAR(E().sprite(V().Scenery.Back[0].Sprite).location.x, 95.9, 1e-4);

    for (int frame = 0; frame < 5000; ++frame) {
        // Mixes scroll steps with the train's own movement over many wraps. Adding 0.1 to a float
        // again and again drifts, and checking the grid in every frame shows that the error does
        // not build up.
        if (frame % 3 == 0) ScrollWorld(*P);
        EndFrame();
        for (auto* tiles : {&G().BackTiles, &G().FrontTiles})
            for (const TTileSprite& t : *tiles) {
                ASSERT_TRUE(OnGrid(t.Pos.x)) << t.Pos.x << " frame " << frame;
                ASSERT_TRUE(OnGrid(t.Pos.y)) << t.Pos.y;
                // -32 itself is still allowed; a tile goes round once it is below that.
                ASSERT_GE(t.Pos.x, -32.0f);
                ASSERT_LE(t.Pos.x, 96.0f);
            }
    }
    // The strip stays whole: the four tiles are still 32 apart.
    std::vector<float> xs;
    for (const auto& t : G().BackTiles) xs.push_back(t.Pos.x);
    // Wrapping changes which tile is leftmost, so the positions are sorted before neighbours are
    // compared.
    std::sort(xs.begin(), xs.end());
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 32, 1e-3);
}

TEST_F(SceneryTest, AScrollStepMovesTheWorldAndTheCamera) {
    BuildLevel(false);
    const float building = G().Buildings[0].Pos.x;
    const long double prop = G().Props[0]->X;
    ScrollWorld(*P);
    // One step moves buildings, props and the foreground by 0.2 but the background by 0.1, so the
    // distance seems to pass more slowly. ScrollDistance grows by 2 for the same step.
    EXPECT_FLOAT_EQ(G().Buildings[0].Pos.x, building - 0.2f);
    EXPECT_EQ(G().Props[0]->X, prop - 0.2L);
    EXPECT_NEAR(G().BackTiles[1].Pos.x, 31.9, 1e-5);
    EXPECT_NEAR(G().FrontTiles[1].Pos.x, 31.8, 1e-5);
    // Drawn where the step left them.
    EXPECT_NEAR(E().sprite(V().Scenery.Front[1].Sprite).location.x, 31.8, 1e-5);
    EXPECT_FLOAT_EQ(E().sprite(V().Scenery.Buildings[0].Sprite).location.x, building - 0.2f);
    EXPECT_NEAR(E().sprite(V().Props.Props[0].Sprite).location.x, static_cast<float>(prop - 0.2L),
                1e-5);
    EXPECT_FLOAT_EQ(E().cameraLocation().x, 0.06875f);
    EXPECT_EQ(H().ScrollDistance, 2);
}

TEST_F(SceneryTest, PastTheEndOfTheLevelTheHeroWalksInstead) {
    BuildLevel(false);
    // The last distance at which a step still scrolls: the first call moves the prop from 6 to 5.8
    // and brings the count to 4802, and the second finds it past the end.
    H().ScrollDistance = 4800;
    ScrollWorld(*P); // still moves the world
    EXPECT_NEAR(G().Props[0]->X, 6 - 0.2L, 1e-9);
    EXPECT_EQ(H().X, 0);
    EXPECT_EQ(H().ScrollDistance, 4802);
    const float camera = E().cameraLocation().x;
    ScrollWorld(*P);
    // The prop is still at 5.8 and the camera has not moved; the same 0.2 goes to the hero's X
    // instead.
    EXPECT_NEAR(G().Props[0]->X, 6 - 0.2L, 1e-9);
    EXPECT_EQ(E().cameraLocation().x, camera);
    EXPECT_NEAR(H().X, 0.2L, 1e-12);
    EXPECT_NEAR(E().sprite(HL().BSprite).location.x, 0.2f, 1e-6); // layers placed at once
    // The distance goes on counting after the world has stopped, so further steps keep moving the
    // hero.
    EXPECT_EQ(H().ScrollDistance, 4804);
}

} // namespace
