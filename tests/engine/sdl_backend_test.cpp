#include "engine/context.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <SDL.h>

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

// A virtual game controller plugged in while the engine runs reaches the game as keys,
// through SDL's GameController API (these machines have no /dev/uinput).
TEST(SdlBackend, AVirtualPadPluggedInPressesTheKeysItStandsFor) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fixtures::TempDir dir;
    ManualClock clock;
    EngineConfig config;
    config.backend = Backend::Sdl;
    config.assetRoot = dir.path;
    config.clock = &clock;
    config.vsync = false;
    Engine engine(config);
    EngineBinding binding(engine);
    ASSERT_TRUE(engine.open());
    int enter = 0, held = 0;
    engine.setCallbacks({[] {},
                         [&] {
                             enter += iKeyClick(28);
                             held = iKeyDown(200);
                         },
                         [] {}});
    PadKeys keys{};
    keys[size_t(PadInput::A)] = 28;
    keys[size_t(PadInput::StickUp)] = 200;
    engine.setPadKeys(keys);
    engine.frame();
    EXPECT_EQ(engine.padCount(), 0);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Korvanta test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    engine.frame();
    EXPECT_EQ(engine.padCount(), 1);

    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1), 0);
    SDL_JoystickUpdate();
    engine.frame();
    EXPECT_EQ(enter, 1);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32767), 0);
    SDL_JoystickUpdate();
    engine.frame();
    EXPECT_EQ(held, 1);
    EXPECT_EQ(enter, 1);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    engine.frame();
    EXPECT_EQ(engine.padCount(), 0);
    EXPECT_EQ(iKeyDown(200), 0);
    engine.close();
}

} // namespace
