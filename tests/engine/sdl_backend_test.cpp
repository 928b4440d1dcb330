#include "engine/context.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

// The real backend, on SDL's dummy drivers when no display is asked for.
TEST(SdlBackend, OpensRunsFramesAndClosesWithTheExitCallbackOnce) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fixtures::TempDir dir;
    fixtures::write(dir.path / "data/sprite.x", fixtures::quadMesh());
    fixtures::png(dir.path / "data/red.png", 8, 8, 0xffff0000);
    fixtures::write(dir.path / "sound/beep.wav", fixtures::wav(100));

    ManualClock clock;
    EngineConfig config;
    config.backend = Backend::Sdl;
    config.assetRoot = dir.path;
    config.clock = &clock;
    config.vsync = false;
    Engine engine(config);
    EngineBinding binding(engine);
    ASSERT_TRUE(engine.open());

    int inits = 0, runs = 0, exits = 0;
    Handle sprite = 0, sound = 0;
    engine.setCallbacks({[&] {
                             ++inits;
                             sprite = iSpriteCreate("data/sprite.x", 0);
                             iSpriteTextureSwap(sprite, iTextureCreate("data/red.png"));
                             iSpriteShow(sprite);
                             sound = iSoundCreate("sound/beep.wav", 0);
                             iSoundPlay(sound, 0);
                             iMouseReset({0.5f, 0.5f});
                             iWindowsMouseHide(-1);
                         },
                         [&] { ++runs; }, [&] { ++exits; }});
    engine.frame();
    iRender();
    engine.frame();
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(engine.sprite(sprite).visible);
    EXPECT_TRUE(engine.sound(sound).loaded);
    EXPECT_EQ(engine.sound(sound).starts, 1);
    EXPECT_FLOAT_EQ(iMouseX(), 0.5f);
    EXPECT_FALSE(engine.exitRequested());

    engine.close();
    engine.close();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(iSoundPlaying(sound), 0);
}

} // namespace
