// A city and a train level with the hero and a few props, drawn by the engine's software
// renderer to 800 x 600 pictures: the hero is drawn where he stands and nothing else
// changes with him, and a train's wagons stand where their sprites are. The pictures are
// kept in $KORVANTA_PICTURE_DIR when it is set, to look at by eye.
#include "world/pictures.h"
#include "world/world_fixture.h"

namespace {

class PictureTest : public WorldFixture {
  protected:
    Picture Shoot(const std::string& name) { return ::Shoot(E(), name); }
};

TEST_F(PictureTest, TheHeroIsDrawnWhereHeStandsAndNothingElseChangesWithHim) {
    SetUpWorld(*P);
    BuildLevel(false);
    H().X = -4;
    H().PlaceLayers();
    const Picture with = Shoot("city.png");
    ASSERT_EQ(with.width, 800);
    ASSERT_EQ(with.height, 600);
    H().Pose(kOnFootHidden);
    const Picture without = Shoot("city-without-hero.png");
    const PixelBox hero = BoxAround(H().X, H().Y, H().HalfWidth, H().HalfHeight);
    EXPECT_GT(ShareChanged(with, without, hero), 0.25) << "the hero's box shows the hero";
    // Left of him, and the right half of the view, are the same with or without him.
    EXPECT_EQ(ShareChanged(with, without, {0, 0, 250, 600}), 0);
    EXPECT_EQ(ShareChanged(with, without, {400, 0, 800, 600}), 0);

    // Aiming up-diagonally, facing left, in the air: drawn higher up.
    H().Pose(kOnFootShown);
    H().SetAim(2);
    H().Face(0);
    H().LegsFrame = 6;
    H().JumpStep = 10;
    H().Y = H().GroundY + 3;
    H().PlaceLayers();
    const Picture jumping = Shoot("city-jump-left.png");
    const PixelBox air = BoxAround(H().X, H().Y, H().HalfWidth * 0.6L, 0.5L);
    EXPECT_GT(ShareChanged(jumping, without, air), 0.25) << "drawn where he is in the air";
}

TEST_F(PictureTest, TheTrainsWagonsStandWhereTheirSpritesAre) {
    SetUpWorld(*P);
    BuildLevel(true);
    for (int frame = 0; frame < 40; ++frame) EndFrame();
    const Picture train = Shoot("train.png");
    ASSERT_FALSE(G().Wagons.empty());
    for (const SceneryLook& w : V().Scenery.Wagons) iSpriteHide(w.Sprite);
    const Picture empty = Shoot("train-without-wagons.png");
    for (const TSceneryItem& w : G().Wagons) {
        if (w.Pos.x < -14 || w.Pos.x > 14) continue; // mostly out of the view
        EXPECT_GT(ShareChanged(train, empty, BoxAround(w.Pos.x, w.Pos.y, 1, 1)), 0.5)
            << "wagon " << int(w.Kind) << " at " << w.Pos.x;
    }
}

} // namespace
