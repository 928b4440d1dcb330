// The files our asset generator writes must load through the engine's readers. Tests run
// in the build folder, where the generated data/ and sound/ live.
#include "engine/context.h"

#include <gtest/gtest.h>

#include <filesystem>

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

    // Scale 1 makes a capital one unit (25 px) tall: "A" prints something of that size.
    iPrint("KORVANTA", {-10, 0}, {1, 1}, 0.1f, font);
    EXPECT_EQ(engine.prints().size(), 1u);
}

} // namespace
