#include "engine/context.h"
#include "engine/maximize_filter.h"
#include "engine/media_libraries.h"
#include "engine/video.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <vector>

using namespace engine;

namespace {

// The real backend over a test's own asset folder, on SDL's dummy drivers when no display
// is asked for.
struct SdlEngine {
    explicit SdlEngine(const std::filesystem::path& assets,
                       std::string mixerLibrary = kMixerLibrary)
        : engine(config(assets, clock, std::move(mixerLibrary))) {}

    static EngineConfig config(const std::filesystem::path& assets, Clock& clock,
                               std::string mixerLibrary) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        EngineConfig c;
        c.backend = Backend::Sdl;
        c.assetRoot = assets;
        c.clock = &clock;
        c.vsync = false;
        c.mixerLibrary = std::move(mixerLibrary);
        return c;
    }

    ManualClock clock;
    Engine engine;
    EngineBinding binding{engine};
};

TEST(SdlBackend, OpensRunsFramesAndClosesWithTheExitCallbackOnce) {
    fixtures::TempDir dir;
    fixtures::write(dir.path / "data/sprite.x", fixtures::quadMesh());
    fixtures::png(dir.path / "data/red.png", 8, 8, 0xffff0000);
    fixtures::write(dir.path / "sound/beep.wav", fixtures::wav(100));

    SdlEngine sdl(dir.path);
    Engine& engine = sdl.engine;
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

// What the window system sends for typing reaches the game as strokes: each key press
// with the text it typed, repeats left out.
TEST(SdlBackend, TypedTextComesWithItsKeysAndWithoutRepeats) {
    fixtures::TempDir dir;
    SdlEngine sdl(dir.path);
    Engine& engine = sdl.engine;
    ASSERT_TRUE(engine.open());
    std::vector<KeyStroke> strokes;
    engine.setCallbacks({nullptr, [&] { strokes = iKeyStrokes(); }, nullptr});
    const auto key = [](Uint32 type, SDL_Scancode code, Uint8 repeat) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.scancode = code;
        ev.key.repeat = repeat;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&ev);
    };
    const auto text = [](const char* typed) {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        SDL_strlcpy(ev.text.text, typed, sizeof ev.text.text);
        SDL_PushEvent(&ev);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_U, 0);
    text("U");
    key(SDL_KEYDOWN, SDL_SCANCODE_U, 1);
    text("U");
    key(SDL_KEYUP, SDL_SCANCODE_U, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_K, 0);
    text("k");
    key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, 0);
    engine.frame();
    EXPECT_EQ(strokes, (std::vector<KeyStroke>{{22, "U"}, {37, "k"}, {14, ""}}));
    engine.close();
}

// A window opened minimized that the window system left up (one that minimizes nothing)
// is up once the player clicks or types in it: it is reported restored, so the game that
// waits for that starts and draws, instead of a dead window that shows nothing.
TEST(SdlBackend, AWindowLeftUpIsInUseOnceThePlayerClicksInIt) {
    fixtures::TempDir dir;
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_KEYDOWN)}) {
        SdlEngine sdl(dir.path);
        Engine& engine = sdl.engine;
        engine.openMinimized(true);
        ASSERT_TRUE(engine.open());
        engine.frame();
        engine.takeWindowEvents();
        ASSERT_EQ(engine.windowState(), WindowState::Minimized);
        engine.frame();
        EXPECT_EQ(engine.windowState(), WindowState::Minimized) << "nothing shows it is up yet";
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEBUTTONDOWN) {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = SDL_PRESSED;
        } else {
            ev.key.keysym.scancode = SDL_SCANCODE_RETURN;
            ev.key.state = SDL_PRESSED;
        }
        SDL_PushEvent(&ev);
        engine.frame();
        EXPECT_EQ(engine.windowState(), WindowState::Normal);
        const auto events = engine.takeWindowEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, WindowEvent::Restore);
        engine.close();
    }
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

// A game controller of SDL's own virtual driver. Being of the game-controller type with every
// button and axis in its masks, SDL makes its mapping itself, numbering its buttons and axes
// as SDL_GameControllerButton and SDL_GameControllerAxis. It keeps SDL's joystick side up
// for as long as it lives, so it may be plugged in before the window opens.
class VirtualPad {
  public:
    VirtualPad() {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
        started_ = true;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
    }
    ~VirtualPad() {
        if (joystick_) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
            SDL_JoystickClose(joystick_);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool isGameController() const {
        return joystick_ && SDL_IsGameController(deviceIndex()) == SDL_TRUE;
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, value);
    }

  private:
    int deviceIndex() const {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(joystick_)) return i;
        return -1;
    }

    bool started_ = false;
    SDL_Joystick* joystick_ = nullptr;
};

// A real pad through SDL's controller events and the window's own event loop, plugged in
// before the window opens and while the game runs: each press reaches the game as the key
// the game gave its input, through iKeyDown and iKeyClick.
TEST(SdlBackend, AVirtualPadsPressesReachTheGameAsTheKeysTheyStandFor) {
    // SDL holds back pad presses while none of the program's windows has the keyboard focus,
    // and its dummy window never gets it; a real window gets it from the window manager.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    constexpr int kEsc = 1, kEnter = 28, kUp = 200, kLeft = 203, kRight = 205;
    auto keys = [](std::initializer_list<std::pair<PadInput, int>> table) {
        PadKeys k{};
        for (auto [input, key] : table) k[size_t(input)] = uint8_t(key);
        return k;
    };
    const PadKeys play =
        keys({{PadInput::A, kUp}, {PadInput::StickLeft, kLeft}, {PadInput::StickRight, kRight}});
    const PadKeys dialog = keys({{PadInput::A, kEnter}, {PadInput::B, kEsc}});

    for (bool pluggedFirst : {true, false}) {
        SCOPED_TRACE(pluggedFirst ? "plugged in before the window opened"
                                  : "plugged in while running");
        fixtures::TempDir dir;
        std::optional<VirtualPad> early;
        if (pluggedFirst) early.emplace();
        SdlEngine sdl(dir.path);
        Engine& engine = sdl.engine;
        ASSERT_TRUE(engine.open());
        iEscEnable(0);
        engine.setPadKeys(play);
        engine.frame();
        std::optional<VirtualPad> late;
        if (!pluggedFirst) {
            EXPECT_EQ(engine.padCount(), 0);
            late.emplace();
        }
        VirtualPad& pad = pluggedFirst ? *early : *late;
        ASSERT_TRUE(pad.isGameController());
        engine.frame();
        EXPECT_EQ(engine.padCount(), 1);

        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        engine.frame();
        EXPECT_EQ(iKeyDown(kUp), 1);
        EXPECT_EQ(iKeyClick(kUp), 1);
        engine.frame();
        EXPECT_EQ(iKeyDown(kUp), 1); // held, clicked once
        EXPECT_EQ(iKeyClick(kUp), 0);
        pad.button(SDL_CONTROLLER_BUTTON_A, false);
        engine.frame();
        EXPECT_EQ(iKeyDown(kUp), 0);

        // The stick: inside the dead zone nothing, past half way the arrow once, held.
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -8000);
        engine.frame();
        EXPECT_EQ(iKeyDown(kLeft) + iKeyDown(kRight), 0);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
        engine.frame();
        EXPECT_EQ(iKeyClick(kLeft), 1);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -24000);
        engine.frame();
        EXPECT_EQ(iKeyDown(kLeft), 1);
        EXPECT_EQ(iKeyClick(kLeft), 0);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        engine.frame();
        EXPECT_EQ(iKeyDown(kLeft), 0);

        // In a dialog the game gives B the Esc key.
        engine.setPadKeys(dialog);
        pad.button(SDL_CONTROLLER_BUTTON_B, true);
        engine.frame();
        EXPECT_EQ(iKeyClick(kEsc), 1);
        EXPECT_EQ(iKeyDown(kUp) + iKeyDown(kLeft), 0);

        // Unplugged with B held: the pad is gone and its key let go.
        early.reset();
        late.reset();
        engine.frame();
        EXPECT_EQ(engine.padCount(), 0);
        EXPECT_EQ(iKeyDown(kEsc), 0);
    }
}

// The sprite mesh and two pictures to show.
// The window opened over a folder of the sprite mesh and three pictures: red, blue, green.
class SdlPictures : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(engine.open()); }

    static std::filesystem::path Written(const std::filesystem::path& assets) {
        fixtures::write(assets / "data/sprite.x", fixtures::quadMesh());
        fixtures::png(assets / "data/red.png", 8, 8, 0xffff0000);
        fixtures::png(assets / "data/blue.png", 8, 8, 0xff0000ff);
        fixtures::png(assets / "data/green.png", 8, 8, 0xff00ff00);
        return assets;
    }

    fixtures::TempDir dir;
    SdlEngine sdl{Written(dir.path)};
    Engine& engine = sdl.engine;
};

// The pictures the bound engine's window holds uploaded now.
int WindowTextures() {
    return bound()->video->uploads();
}

// The window keeps a picture once, as its texture: it decodes only what it shows, lets the
// pixels go once uploaded, and a screenshot decodes them again.
TEST_F(SdlPictures, DecodesWhatItShowsAndKeepsNoCopyAfterUpload) {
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
    EXPECT_EQ(WindowTextures(), 2);
    engine.close();
}

// A level's pictures do not outlive it: once no texture or sprite holds a picture, the
// window lets its upload go, and a picture made again is decoded again. One still held by
// a texture handle stays, though no sprite shows it.
TEST_F(SdlPictures, LetsGoOfThePicturesNothingHoldsAnyMore) {
    Handle tile = iSpriteCreate("data/sprite.x", 0), other = iSpriteCreate("data/sprite.x", 0);
    Handle red = iTextureCreate("data/red.png"), blue = iTextureCreate("data/blue.png");
    iSpriteTextureSwap(tile, red);
    iSpriteTextureSwap(other, blue);
    iSpriteShow(tile);
    iSpriteShow(other);
    engine.frame();
    ASSERT_EQ(WindowTextures(), 2);
    ASSERT_EQ(engine.imageDecodes(), 2);

    // The next level: the tile's picture is swapped out and its texture destroyed; the
    // other sprite goes, but its texture is kept.
    iSpriteTextureSwap(tile, red);
    iTextureDestroy(red);
    iSpriteDestroy(other);
    engine.frame();
    EXPECT_EQ(WindowTextures(), 1);

    red = iTextureCreate("data/red.png");
    iSpriteTextureSwap(tile, red);
    Handle again = iSpriteCreate("data/sprite.x", 0);
    iSpriteTextureSwap(again, blue);
    iSpriteShow(again);
    engine.frame();
    EXPECT_EQ(engine.imageDecodes(), 3); // red anew, blue still uploaded
    EXPECT_EQ(WindowTextures(), 2);
    engine.close();
}

// A screen the game leaves lets its pictures go, though their handles stay: the window
// holds no upload of them, the next showing decodes them again and draws them as before.
TEST_F(SdlPictures, PicturesLetGoAreDecodedAgainWhenNextShown) {
    Handle page = iSpriteCreate("data/sprite.x", 0), stays = iSpriteCreate("data/sprite.x", 0);
    Handle red = iTextureCreate("data/red.png");
    iSpriteTextureSet(page, iTextureCreate("data/blue.png"));
    iSpriteTextureSwap(page, red); // shown over the set one
    iSpriteTextureSwap(stays, iTextureCreate("data/red.png"));
    iSpriteScaleSet(page, {2, 2});
    iSpriteShow(page);
    iSpriteShow(stays);
    engine.frame();
    ASSERT_EQ(WindowTextures(), 1); // red, shared by both
    ASSERT_EQ(engine.imageDecodes(), 1);
    const Handle left[] = {page};
    engine.letGoOfPictures(left); // still on screen: kept
    engine.frame();
    EXPECT_EQ(engine.imageDecodes(), 1);

    iSpriteHide(page);
    engine.letGoOfPictures(left);
    engine.frame();
    EXPECT_EQ(engine.imageDecodes(), 2); // red again for the sprite still on screen
    iSpriteHide(stays);
    engine.letGoOfPictures(left);
    engine.frame();
    EXPECT_EQ(WindowTextures(), 0);
    EXPECT_TRUE(engine.texture(red).loaded); // the game sees the picture as before

    iSpriteShow(page);
    engine.frame();
    EXPECT_EQ(WindowTextures(), 1);
    auto shot = dir.path / "shot.png";
    ASSERT_TRUE(engine.screenshot(shot));
    EXPECT_EQ(fixtures::pixel(shot, 400, 300), 0xff0000u);

    // By texture: a loading bar's steps not on screen.
    iSpriteHide(page);
    const Handle textures[] = {red};
    engine.letGoOfTextures(textures);
    engine.frame();
    EXPECT_EQ(WindowTextures(), 0);
    engine.close();
}

// Without SDL_mixer the game plays on in silence: one line says why, and sounds keep their
// playing state from the clock as they do headless.
TEST(SdlBackend, WithoutTheMixerLibrarySoundsFollowTheClock) {
    fixtures::TempDir dir;
    fixtures::write(dir.path / "sound/beep.wav", fixtures::wav(100));
    SdlEngine sdl(dir.path, "libkorvanta-no-such-mixer.so.0");
    Engine& engine = sdl.engine;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(engine.open());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("No sound: "), std::string::npos) << said;
    EXPECT_NE(said.find("libkorvanta-no-such-mixer.so.0"), std::string::npos) << said;

    Handle beep = iSoundCreate("sound/beep.wav", 0);
    iSoundPlay(beep, 0);
    EXPECT_TRUE(engine.sound(beep).loaded);
    EXPECT_TRUE(engine.sound(beep).playing);
    sdl.clock.advance(150);
    EXPECT_FALSE(engine.sound(beep).playing);
    engine.close();
}

} // namespace

// Closing the sound device waits out its period. A program about to end leaves the device
// to the process's end, but stops and frees every sound all the same; one that starts a new
// copy of itself closes it first.
TEST(SdlBackend, AProgramAboutToEndLeavesTheSoundDeviceToItsEnd) {
    fixtures::TempDir dir;
    fixtures::write(dir.path / "sound/beep.wav", fixtures::wav(5000));
    using Device = Engine::SoundDevice;
    std::string error;
    auto mix = LoadMixerCalls(kMixerLibrary, error);
    ASSERT_TRUE(mix) << error;
    using QuerySpec = int (*)(int*, Uint16*, int*); // how many times the device is open
    auto opened = reinterpret_cast<QuerySpec>(
        dlsym(dlopen(kMixerLibrary, RTLD_NOW | RTLD_NOLOAD), "Mix_QuerySpec"));
    ASSERT_TRUE(opened);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    for (Device device : {Device::Close, Device::LeaveToProcessEnd}) {
        SdlEngine sdl(dir.path);
        Engine& engine = sdl.engine;
        ASSERT_TRUE(engine.open());
        Handle beep = iSoundCreate("sound/beep.wav", 0);
        iSoundPlay(beep, 1);
        ASSERT_EQ(mix->playing(-1), 1);
        engine.close(device);
        EXPECT_EQ(iSoundPlaying(beep), 0);
        const bool left = device == Device::LeaveToProcessEnd;
        EXPECT_EQ(opened(&rate, &format, &channels) > 0, left);
        if (!left) continue;
        EXPECT_EQ(mix->playing(-1), 0);
        // What the process's end would do, so the tests after this one start afresh.
        mix->closeAudio();
        mix->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// A loading bar whose steps come faster than the display refreshes shows the first at once
// and then no more than one a refresh; the frames in between are all drawn.
TEST_F(SdlPictures, LoadingPicturesComeNoFasterThanTheDisplayShowsThem) {
    auto show = [](const char* picture) {
        Handle s = iSpriteCreate("data/sprite.x", 0);
        iSpriteTextureSwap(s, iTextureCreate(picture));
        iSpriteShow(s);
    };
    engine.frame();
    show("data/red.png");
    iRender();
    EXPECT_EQ(engine.imageDecodes(), 1); // the first: drawn at once
    show("data/blue.png");
    iRender();
    EXPECT_EQ(engine.imageDecodes(), 1); // sooner than the next refresh: not drawn
    sdl.clock.advance(17);
    iRender();
    EXPECT_EQ(engine.imageDecodes(), 2);
    show("data/green.png");
    engine.frame();
    EXPECT_EQ(engine.imageDecodes(), 3);
    engine.close();
}
