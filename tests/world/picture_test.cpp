// A city and a train level with the hero and a few props, drawn by the engine's software
// renderer to 800 x 600 pictures: the hero is drawn where he stands and nothing else
// changes with him, and a train's wagons stand where their sprites are. The pictures are
// kept in $KORVANTA_PICTURE_DIR when it is set, to look at by eye.
#include "world/world_fixture.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // ARGB, row by row

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A box of the view in pixels, from a centre and half sizes in world units.
struct PixelBox {
    int x1, y1, x2, y2;
};
PixelBox BoxAround(long double x, long double y, long double halfWidth, long double halfHeight) {
    auto px = [](long double wx) { return static_cast<int>((wx + 16) * 25); };
    auto py = [](long double wy) { return static_cast<int>((12 - wy) * 25); };
    return {px(x - halfWidth), py(y + halfHeight), px(x + halfWidth), py(y - halfHeight)};
}

// The share of the box's pixels that differ between two pictures.
double ShareChanged(const Picture& a, const Picture& b, PixelBox box) {
    int changed = 0, all = 0;
    for (int y = std::max(box.y1, 0); y < std::min(box.y2, a.height); ++y)
        for (int x = std::max(box.x1, 0); x < std::min(box.x2, a.width); ++x, ++all)
            if (a.At(x, y) != b.At(x, y)) ++changed;
    return all ? double(changed) / all : 0;
}

class PictureTest : public WorldFixture {
  protected:
    Picture Shoot(const std::string& name) {
        const char* kept = std::getenv("KORVANTA_PICTURE_DIR");
        const auto dir = kept ? std::filesystem::path(kept)
                              : std::filesystem::temp_directory_path() /
                                    ("korvanta-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto file = dir / name;
        Picture picture;
        EXPECT_TRUE(E().screenshot(file)) << file;
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!kept) std::filesystem::remove_all(dir);
        if (!raw) {
            ADD_FAILURE() << "cannot read " << file;
            return picture;
        }
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        picture.width = s->w;
        picture.height = s->h;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            picture.pixels.insert(picture.pixels.end(), row, row + s->w);
        }
        SDL_FreeSurface(s);
        return picture;
    }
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
