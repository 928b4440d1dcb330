#include "engine/context.h"
#include "engine/maximize_filter.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

// The window's state after each of its events (focused, normal) and whether a maximize
// then is the player's.
TEST(MaximizeFilter, OnlyAMaximizeAfterThePlayerHadTheWindowIsThePlayers) {
    struct Seen {
        bool focused, normal;
    };
    struct Case {
        const char* what;
        std::vector<Seen> before;
        bool players;
    };
    const Case cases[] = {
        {"maximized by the window manager as it appears", {{false, false}, {true, false}}, false},
        {"shown normal but never focused", {{false, true}}, false},
        {"focused in its normal state", {{false, true}, {true, true}}, true},
        {"restored by the player after a maximize of the manager's",
         {{true, false}, {true, true}},
         true},
        {"the player's window maximized, then focus lost", {{true, true}, {false, false}}, true},
    };
    for (const auto& c : cases) {
        MaximizeFilter filter;
        for (Seen s : c.before) filter.seen(s.focused, s.normal);
        EXPECT_EQ(filter.playersMaximize(), c.players) << c.what;
    }
}

// The window keeps a picture once, as its texture: it decodes only what it shows, lets the
// pixels go once uploaded, and a screenshot decodes them again.
TEST(SdlBackend, DecodesWhatItShowsAndKeepsNoCopyAfterUpload) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fixtures::TempDir dir;
    fixtures::write(dir.path / "data/sprite.x", fixtures::quadMesh());
    fixtures::png(dir.path / "data/red.png", 8, 8, 0xffff0000);
    fixtures::png(dir.path / "data/blue.png", 8, 8, 0xff0000ff);

    ManualClock clock;
    EngineConfig config;
    config.backend = Backend::Sdl;
    config.assetRoot = dir.path;
    config.clock = &clock;
    config.vsync = false;
    Engine engine(config);
    EngineBinding binding(engine);
    ASSERT_TRUE(engine.open());
    Handle shown = iSpriteCreate("data/sprite.x", 0), hidden = iSpriteCreate("data/sprite.x", 0);
    iSpriteTextureSwap(shown, iTextureCreate("data/red.png"));
    iSpriteTextureSwap(hidden, iTextureCreate("data/blue.png"));
    iSpriteScaleSet(shown, {2, 2});
    iSpriteShow(shown);
    EXPECT_EQ(engine.imageDecodes(), 0);
    engine.frame();
    engine.frame();
    EXPECT_EQ(engine.imageDecodes(), 1);

    auto shot = dir.path / "shot.png";
    ASSERT_TRUE(engine.screenshot(shot));
    EXPECT_EQ(fixtures::pixel(shot, 400, 300), 0xff0000u);
    EXPECT_EQ(engine.imageDecodes(), 2); // decoded again: the window had let it go

    iSpriteShow(hidden);
    engine.frame();
    EXPECT_EQ(engine.imageDecodes(), 3);
    engine.close();
}

} // namespace
