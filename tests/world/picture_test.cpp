// Renders a city and a train level with the hero and a few props to PNG pictures, to look
// at by eye. The pictures go to $KORVANTA_PICTURE_DIR when it is set, else to a fresh
// temporary folder.
#include "world/world_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::filesystem::path PictureDir() {
    if (const char* dir = std::getenv("KORVANTA_PICTURE_DIR")) return dir;
    auto dir =
        std::filesystem::temp_directory_path() /
        ("korvanta-pictures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    return dir;
}

class PictureTest : public WorldFixture {
  protected:
    void Shoot(const std::string& name) {
        const auto dir = PictureDir();
        std::filesystem::create_directories(dir);
        const auto file = dir / name;
        ASSERT_TRUE(E().screenshot(file));
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
        std::printf("picture: %s\n", file.c_str());
    }
};

TEST_F(PictureTest, CityAndTrainLevels) {
    G().SetUpWorld();
    BuildLevel(false);
    H().X = -4;
    H().PlaceLayers();
    Shoot("city.png");

    // Aiming up-diagonally, facing left, in the air.
    H().SetAim(2);
    H().Face(0);
    H().Retexture({HeroLayer::S, HeroLayer::Sh}, [&] { H().LegsFrame = 6; });
    H().JumpStep = 10;
    H().Y = H().GroundY + 1;
    H().PlaceLayers();
    Shoot("city-jump-left.png");

    G().ClearLevel();
    BuildLevel(true);
    for (int frame = 0; frame < 40; ++frame) PlaceWorldSprites(*P);
    Shoot("train.png");
}

} // namespace
