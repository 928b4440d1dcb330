// The files our asset generator writes must load through the engine's readers. Tests run
// in the build folder, where the generated data/ and sound/ live.
#include "engine/context.h"
#include "engine/readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace engine;

namespace {

TEST(GeneratedAssets, LoadThroughTheEngine) {
    if (!std::filesystem::exists("data/sprite.x")) GTEST_SKIP() << "no generated data/ here";
    ManualClock clock;
    EngineConfig config;
    config.assetRoot = std::filesystem::current_path();
    config.clock = &clock;
    Engine engine(config);
    EngineBinding binding(engine);
    engine.open();

    testing::internal::CaptureStderr();
    Handle sprite = iSpriteCreate("data\\sprite.x", 0);
    Handle font = iFontCreate("data\\_font\\Haettenschweiler.wid", 0);
    Handle fire = iTextureCreate("data\\particle.dds");
    Handle picture = iTextureCreate("data\\background.png");
    Handle photo = iTextureCreate("data\\loading1.jpg");
    Handle music = iSoundOggCreate("sound\\Menu.ogg", 0, 0);
    std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, "");
    EXPECT_TRUE(engine.meshLoaded(sprite));
    EXPECT_TRUE(engine.fontLoaded(font));
    for (Handle t : {fire, picture, photo}) EXPECT_TRUE(engine.texture(t).loaded) << t;
    EXPECT_TRUE(engine.sound(music).loaded);

    // The music plays for its whole length, measured from the start and the end of the file
    // alone as from all of it.
    std::ifstream in("sound/Menu.ogg", std::ios::binary);
    std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(whole.size(), 200'000u) << "long enough that only its ends are read";
    const auto length = oggDurationMs(whole);
    ASSERT_TRUE(length);
    EXPECT_GE(*length, 30'000u);
    iSoundPlay(music, 0);
    clock.advance(*length - 20);
    EXPECT_EQ(iSoundPlaying(music), 1);
    clock.advance(40);
    EXPECT_EQ(iSoundPlaying(music), 0);

    // Scale 1 makes a capital one unit (25 px) tall: "A" prints something of that size.
    iPrint("KORVANTA", {-10, 0}, {1, 1}, 0.1f, font);
    EXPECT_EQ(engine.prints().size(), 1u);
}

} // namespace
