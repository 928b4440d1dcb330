#include "engine/context.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kWhite = 0xffffffff;

class EngineTest : public ::testing::Test {
  protected:
    EngineTest() {
        fixtures::write(dir.path / "data/sprite.x", fixtures::quadMesh());
        fixtures::png(dir.path / "data/red.png", 8, 8, kRed);
        fixtures::png(dir.path / "data/blue.png", 8, 8, kBlue);
        fixtures::write(dir.path / "data/white.dds", fixtures::dds(4, 4, kWhite));
        fixtures::write(dir.path / "data/_font/f.wid",
                        fixtures::wid({{'A', 0, 0, 8, 10, 0, 1, 10}, {' ', 0, 0, 0, 0, 0, 0, 5}}));
        fixtures::write(dir.path / "sound/beep.wav", fixtures::wav(200));
    }

    Engine& open(std::string imageLibrary = kImageLibrary) {
        binding.reset();
        engine.reset();
        EngineConfig config;
        config.imageLibrary = std::move(imageLibrary);
        config.assetRoot = dir.path;
        config.clock = &clock;
        engine = std::make_unique<Engine>(config);
        binding = std::make_unique<EngineBinding>(*engine);
        EXPECT_TRUE(engine->open());
        return *engine;
    }

    Handle imageSprite(const std::string& image, TVector2 location, TVector2 scale) {
        Handle s = iSpriteCreate("data\\sprite.x", 0);
        iSpriteTextureSwap(s, iTextureCreate(image));
        iSpriteLocationSet(s, location);
        iSpriteScaleSet(s, scale);
        iSpriteShow(s);
        return s;
    }

    // Small particles of 2 s that rise and recede (gravity 0, 3, 8), seen from z -10.
    struct Particles {
        Handle camera, system, emitter;
    };
    Particles risingParticles() {
        Handle cam = iCameraCreate(0, 0, 1, 1);
        iCameraLocationSet(cam, {0, 0, -10});
        Handle ps = iParticleCreate("data/white.dds", 100);
        iParticleGravitySet(ps, {0, 3, 8});
        iParticleLifeTimeSet(ps, 2);
        Handle em = iParticleEmitterCreate(ps);
        iParticleEmitterScaleSet(em, {0.1f, 0.1f}, {0.1f, 0.1f});
        return {cam, ps, em};
    }

    uint32_t pixelAt(int x, int y) {
        auto file = dir.path / "shot.png";
        EXPECT_TRUE(engine->screenshot(file));
        return fixtures::pixel(file, x, y);
    }

    fixtures::TempDir dir;
    ManualClock clock;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<EngineBinding> binding;
};

TEST_F(EngineTest, TextureSwapShowsTheNewestTextureStillSwappedIn) {
    open();
    Handle s = iSpriteCreate("data/sprite.x", 0);
    Handle base = iTextureCreate("data/red.png");
    Handle a = iTextureCreate("data/blue.png");
    Handle b = iTextureCreate("data/white.dds");
    iSpriteTextureSet(s, base);
    EXPECT_EQ(engine->sprite(s).texture, base);
    iSpriteTextureSwap(s, a);
    EXPECT_EQ(engine->sprite(s).texture, a);
    // Swap out the shown one, then swap in the new one: the new one shows.
    iSpriteTextureSwap(s, a);
    iSpriteTextureSwap(s, b);
    EXPECT_EQ(engine->sprite(s).texture, b);
    EXPECT_EQ(engine->sprite(s).texturePath, "data/white.dds");
    iSpriteTextureSwap(s, a);
    iSpriteTextureSwap(s, a);
    EXPECT_EQ(engine->sprite(s).texture, b);
    iSpriteTextureSwap(s, b);
    EXPECT_EQ(engine->sprite(s).texture, base);
}

TEST_F(EngineTest, DrawOrderFollowsPriorityThenAge) {
    open();
    Handle back = imageSprite("data/red.png", {0, 0}, {2, 2});
    Handle hud = imageSprite("data/red.png", {0, 0}, {2, 2});
    Handle scenery = imageSprite("data/blue.png", {0, 0}, {2, 2});
    iSpritePrioritySet(back, 3);
    iSpritePrioritySet(scenery, 2);
    Handle front = imageSprite("data/blue.png", {0, 0}, {1, 1});
    iSpritePrioritySet(front, 0);
    Handle hidden = imageSprite("data/red.png", {0, 0}, {1, 1});
    iSpriteHide(hidden);
    EXPECT_EQ(engine->drawOrder(), (std::vector<Handle>{back, scenery, hud, front}));

    // The picture agrees: the never-set priority 1 sprite covers the priority 2 one.
    EXPECT_EQ(pixelAt(400 + 30, 300), 0xff0000u);
    EXPECT_EQ(pixelAt(400, 300), 0x0000ffu);
    iSpritePrioritySet(hud, 5);
    EXPECT_EQ(pixelAt(400 + 30, 300), 0x0000ffu);
}

// A flash tints the sprite's picture towards its colour and lights it, fading out on the
// engine's clock; the sprite's own colour, as the game reads it, stays as set.
TEST_F(EngineTest, AFlashLightsTheSpriteAndFadesOut) {
    fixtures::png(dir.path / "data/grey.png", 8, 8, 0xff808080);
    open();
    Handle s = imageSprite("data/grey.png", {0, 0}, {1, 1});
    iSpriteColorSet(s, 1, 1, 1, 1);
    iSpriteFlash(s, 1, 0.25f, 0, 200);
    EXPECT_FLOAT_EQ(engine->sprite(s).flash, 1);
    const auto near = [](uint32_t got, int r, int g, int b) {
        const int c[3] = {int(got >> 16 & 255), int(got >> 8 & 255), int(got & 255)};
        return std::abs(c[0] - r) <= 3 && std::abs(c[1] - g) <= 3 && std::abs(c[2] - b) <= 3;
    };
    // Grey times the colour, and half of that added.
    EXPECT_TRUE(near(pixelAt(400, 300), 192, 48, 0)) << std::hex << pixelAt(400, 300);
    clock.advance(100);
    EXPECT_NEAR(engine->sprite(s).flash, 0.5, 1e-6);
    EXPECT_TRUE(near(pixelAt(400, 300), 160, 88, 64)) << std::hex << pixelAt(400, 300);
    EXPECT_EQ(pixelAt(360, 300), 0x000000u) << "nothing lit outside the picture";
    clock.advance(100);
    EXPECT_EQ(engine->sprite(s).flash, 0);
    EXPECT_EQ(pixelAt(400, 300), 0x808080u);
    EXPECT_FLOAT_EQ(engine->sprite(s).r, 1);
    EXPECT_FLOAT_EQ(engine->sprite(s).g, 1);
    iSpriteFlash(s, 1, 1, 1, 0); // nothing for no time
    EXPECT_EQ(engine->sprite(s).flash, 0);
}

// A shake moves the whole picture, not the game's places, and dies away; a weaker one does
// not cut a stronger one short.
TEST_F(EngineTest, AShakeMovesThePictureAndDiesAway) {
    open();
    Handle s = imageSprite("data/red.png", {0, 0}, {1, 1});
    EXPECT_EQ(engine->viewShake().x, 0);
    iViewShake(0.5f, 300);
    float farthest = 0;
    for (int i = 0; i < 20; ++i) {
        clock.advance(15);
        const TVector2 d = engine->viewShake();
        const float reach = std::max(std::fabs(d.x), std::fabs(d.y));
        farthest = std::max(farthest, reach);
        EXPECT_LE(reach, 0.5f * (1 - float(15 * (i + 1)) / 300) + 1e-5);
        if (i == 4) {
            iViewShake(0.05f, 1000); // weaker: the strong one goes on
            EXPECT_GT(std::fabs(engine->viewShake().x) + std::fabs(engine->viewShake().y), 0.05f);
        }
        if (i == 2) {
            // The red square's middle is drawn moved by the shake.
            const int x = 400 + int(std::lround(d.x * 25)), y = 300 - int(std::lround(d.y * 25));
            EXPECT_EQ(pixelAt(x + 19, y), 0xff0000u);
            EXPECT_EQ(pixelAt(x + 21, y), 0x000000u);
        }
    }
    EXPECT_GT(farthest, 0.2f);
    EXPECT_FLOAT_EQ(engine->sprite(s).location.x, 0);
    clock.advance(100);
    EXPECT_EQ(engine->viewShake().x, 0);
    EXPECT_EQ(engine->viewShake().y, 0);
}

TEST_F(EngineTest, SpriteGeometryIs25PixelsPerUnit) {
    open();
    // Scale 1 covers 1.6 units = 40 px, centred on (4, -2) = pixel (500, 350).
    imageSprite("data/red.png", {4, -2}, {1, 1});
    iScreenWipe(0, 0, 0);
    EXPECT_EQ(pixelAt(481, 350), 0xff0000u);
    EXPECT_EQ(pixelAt(518, 331), 0xff0000u);
    EXPECT_EQ(pixelAt(478, 350), 0x000000u);
    EXPECT_EQ(pixelAt(500, 372), 0x000000u);
}

TEST_F(EngineTest, PrintsStayUntilHiddenAndTakeTheColourOfTheirTime) {
    open();
    Handle font = iFontCreate("data\\_font\\f.wid", 0);
    EXPECT_TRUE(engine->fontLoaded(font));
    iPrintColorSet(1, 0, 0, 1);
    iPrint("A", {-10, 10}, {2, 2}, 0.1f, font);
    iPrintColorSet(0, 1, 0, 1);
    iPrintCentered("AA", {20, 0}, {2, 2}, 1.5f, font, 0);
    engine->frame();
    auto prints = engine->prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, "A");
    EXPECT_FLOAT_EQ(prints[0].r, 1);
    EXPECT_TRUE(prints[1].centered);
    EXPECT_FLOAT_EQ(prints[1].g, 1);

    // Scale 2 makes a 10 px capital 2 units (50 px) tall; the glyph is 8 px wide: 40 px.
    // "A" at (-10, 10) starts at pixel (150, 50) (bearing 1 px = 5 px down).
    EXPECT_EQ(pixelAt(152, 57), 0xff0000u);
    EXPECT_EQ(pixelAt(188, 100), 0xff0000u);
    EXPECT_EQ(pixelAt(192, 100), 0x000000u);
    EXPECT_FLOAT_EQ(prints[0].left, -10);
    EXPECT_FLOAT_EQ(prints[0].right, -10 + 1.6f);
    EXPECT_FLOAT_EQ(prints[0].top, 10 - 0.2f);
    EXPECT_FLOAT_EQ(prints[0].bottom, 10 - 0.2f - 2);
    // "AA" centred with advances stretched 1.5 times: 75 px to the second letter plus its own
    // 50 px make a block 125 px wide, on the middle moved 20 px right: from pixel 357.5. Its
    // caps (50 px) are centred on row 300.
    EXPECT_EQ(pixelAt(360, 300), 0x00ff00u);
    EXPECT_EQ(pixelAt(355, 300), 0x000000u);
    EXPECT_EQ(pixelAt(415, 300), 0x000000u); // between the two letters
    EXPECT_EQ(pixelAt(440, 300), 0x00ff00u);
    EXPECT_EQ(pixelAt(440, 277), 0x00ff00u);
    EXPECT_EQ(pixelAt(440, 273), 0x000000u);
    EXPECT_EQ(pixelAt(440, 323), 0x00ff00u);
    EXPECT_EQ(pixelAt(440, 327), 0x000000u);

    iPrintsHide();
    EXPECT_TRUE(engine->prints().empty());
    EXPECT_EQ(pixelAt(152, 57), 0x000000u);
}

TEST_F(EngineTest, ClickLastsOneFrameWhileDownLastsWhileHeld) {
    Engine& e = open();
    std::vector<std::pair<int, int>> seen; // (click, down) per frame for Z
    e.setCallbacks({nullptr, [&] { seen.push_back({iKeyClick(44), iKeyDown(44)}); }, nullptr});
    e.keyDown(44);
    e.frame();
    e.frame();
    e.keyUp(44);
    e.frame();
    e.keyDown(44); // a tap between two frames is still one click
    e.keyUp(44);
    e.frame();
    e.frame();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}, {0, 0}, {1, 0}, {0, 0}}));

    e.mouseMove(0.25f, 0.75f);
    e.mouseClick(0);
    int clicks = 0;
    e.setCallbacks({nullptr, [&] { clicks += iMouseButtonClick(0); }, nullptr});
    e.frame();
    e.frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(iMouseX(), 0.25f);
    EXPECT_FLOAT_EQ(iMouseY(), 0.75f);
}

// Every key that went down between two frames is a stroke of the next, in order, with the
// text typed for it; the system's repeats of a held key are none.
TEST_F(EngineTest, StrokesKeepEveryKeyInOrderWithItsText) {
    Engine& e = open();
    std::vector<std::vector<KeyStroke>> seen;
    e.setCallbacks({nullptr, [&] { seen.push_back(iKeyStrokes()); }, nullptr});
    e.keyDown(42); // Shift, which types nothing
    e.keyDown(22);
    e.textInput("U");
    e.keyUp(22);
    e.keyDown(49);
    e.textInput("n");
    e.keyUp(49);
    e.keyDown(49); // n again before the frame
    e.textInput("n");
    e.textInput("\xc3\xa9"); // an input method's text after it: a stroke of its own
    e.frame();
    e.keyRepeat(49); // held: the system repeats it
    e.textInput("n");
    e.frame();
    e.keyUp(49);
    e.keyUp(42);
    e.frame();
    const std::vector<std::vector<KeyStroke>> expected = {
        {{42, ""}, {22, "U"}, {49, "n"}, {49, "n"}, {0, "\xc3\xa9"}}, {}, {}};
    EXPECT_EQ(seen, expected);
}

TEST_F(EngineTest, SoundPlaysForItsLengthOnTheEngineClock) {
    open();
    Handle s = iSoundCreate("sound\\beep.wav", 0);
    EXPECT_TRUE(engine->sound(s).loaded);
    EXPECT_EQ(iSoundPlaying(s), 0);
    iSoundPlay(s, 0);
    EXPECT_EQ(iSoundPlaying(s), 1);
    clock.advance(150);
    iSoundPlay(s, 0); // already playing: no restart
    EXPECT_EQ(engine->sound(s).starts, 1);
    clock.advance(60);
    EXPECT_EQ(iSoundPlaying(s), 0);
    iSoundPlayNow(s, 0);
    clock.advance(150);
    iSoundPlayNow(s, 0); // restarts
    clock.advance(150);
    EXPECT_EQ(iSoundPlaying(s), 1);
    EXPECT_EQ(engine->sound(s).starts, 3);
    iSoundPlayNow(s, -1);
    clock.advance(100000);
    EXPECT_EQ(iSoundPlaying(s), 1);
    iSoundStop(s, 0);
    EXPECT_EQ(iSoundPlaying(s), 0);
    EXPECT_EQ(GetTickCount(), clock.nowMs());
    EXPECT_DOUBLE_EQ(iSystemTimer(), clock.nowMs() / 1000.0);
}

TEST_F(EngineTest, MissingFilesGiveUsableHandlesAndOneMessageEach) {
    open();
    testing::internal::CaptureStderr();
    Handle t1 = iTextureCreate("data/nothing.png");
    Handle t2 = iTextureCreate("data\\nothing.png");
    Handle s = iSpriteCreate("data/none.x", 0);
    Handle snd = iSoundCreate("sound/none.wav", 0);
    Handle music = iSoundOggCreate("sound/none.ogg", 0, 0);
    Handle font = iFontCreate("data/_font/none.wid", 0);
    std::string err = testing::internal::GetCapturedStderr();
    for (Handle h : {t1, t2, s, snd, music, font}) EXPECT_GT(h, 0);
    EXPECT_NE(t1, t2);
    EXPECT_FALSE(engine->texture(t1).loaded);
    EXPECT_FALSE(engine->meshLoaded(s));
    EXPECT_FALSE(engine->fontLoaded(font));
    for (const char* name : {"nothing.png", "none.x", "none.wav", "none.ogg", "none.wid"}) {
        size_t first = err.find(name);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(err.find(name, first + 1), std::string::npos) << name;
    }
    // Still usable: drawn as nothing, played as silence.
    iSpriteTextureSwap(s, t1);
    iSpriteShow(s);
    iPrint("A", {0, 0}, {1, 1}, 0, font);
    iSoundPlay(snd, 0);
    EXPECT_EQ(iSoundPlaying(snd), 0);
    iSoundPlay(music, -1);
    EXPECT_EQ(iSoundPlaying(music), 1);
    EXPECT_EQ(pixelAt(400, 300), 0x000000u);
}

TEST_F(EngineTest, ImagesAreDecodedOncePerFileOrMemoryIdWhenFirstNeeded) {
    open();
    Handle a = iTextureCreate("data/red.png");
    Handle b = iTextureCreate("data\\red.png");
    iTextureCreate("data/blue.png");
    EXPECT_NE(a, b);
    EXPECT_EQ(engine->imageDecodes(), 0);
    Handle s = iSpriteCreate("data/sprite.x", 0);
    iSpriteTextureSwap(s, a);
    iSpriteShow(s);
    EXPECT_EQ(pixelAt(400, 300), 0xff0000u);
    EXPECT_EQ(pixelAt(400, 300), 0xff0000u);
    EXPECT_EQ(engine->imageDecodes(), 1); // the hidden blue one waits
    iTextureDestroy(a);
    EXPECT_FALSE(engine->texture(a).exists);
    EXPECT_TRUE(engine->texture(b).loaded);
    Handle m1 = 0, m2 = 0;
    {
        auto dds = fixtures::dds(2, 2, kBlue);
        m1 = iTextureCreateFromMemory(dds.data(), int(dds.size()), 7);
        m2 = iTextureCreateFromMemory(dds.data(), int(dds.size()), 7);
    } // the caller's bytes are gone before the picture is first needed
    EXPECT_NE(m1, m2);
    EXPECT_TRUE(engine->texture(m2).loaded);
    EXPECT_EQ(engine->texture(m1).width, 2);
    EXPECT_EQ(engine->imageDecodes(), 2);
}

// Without SDL_image a PNG draws nothing and says once which library is missing; our own
// DDS reader needs none.
TEST_F(EngineTest, WithoutThePictureLibraryOnlyItsPicturesAreMissing) {
    open("libkorvanta-no-such-image.so.0");
    Handle png = iTextureCreate("data/red.png");
    Handle dds = iTextureCreate("data/white.dds");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine->texture(png).loaded);
    EXPECT_FALSE(engine->texture(png).loaded);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("libkorvanta-no-such-image.so.0");
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("red.png", err.find("red.png") + 1), std::string::npos) << err;
    EXPECT_TRUE(engine->texture(dds).loaded);
    EXPECT_EQ(engine->texture(dds).width, 4);
}

TEST_F(EngineTest, HandlesAreNeverReusedAndDeadOnesDoNothing) {
    open();
    Handle s = iSpriteCreate("data/sprite.x", 0);
    iSpriteDestroy(s);
    Handle t = iSpriteCreate("data/sprite.x", 0);
    EXPECT_GT(t, s);
    iSpriteShow(s);
    iSpriteLocationSet(s, {1, 1});
    iSpriteTextureSwap(0, 0);
    EXPECT_FALSE(engine->sprite(s).exists);
    EXPECT_EQ(iSpriteLocation(s).x, 0);
    EXPECT_EQ(engine->spriteCount(), 1);
    EXPECT_EQ(iSoundPlaying(12345), 0);
    iParticleEmitterEmit(s, 10, 1);
}

TEST_F(EngineTest, ParticleUnitIsSixteenOverFiveAndAHalfWorldUnitsAtDepthZero) {
    open();
    Handle cam = iCameraCreate(0, 0, 1, 1);
    iCameraLocationSet(cam, {0, 0, -10});
    iCameraFovSet(cam, 45);
    Handle ps = iParticleCreate("data/white.dds", 100);
    iParticleLifeTimeSet(ps, 10);
    iParticleColorSet(ps, {1, 1, 1}, {1, 1, 1});
    Handle em = iParticleEmitterCreate(ps);
    iParticleEmitterLocationSet(em, {2, 1, 0});
    iParticleEmitterScaleSet(em, {1, 1}, {1, 1});
    iParticleEmitterSpeedSet(em, 0, 0);
    iParticleEmitterEmit(em, 1, 1);
    EXPECT_EQ(engine->particle(ps).alive, 1);
    // One unit is 16 / 5.5 * 25 = 72.7 px: the square spans 509..582 around x 545.5,
    // and 191..264 around y 227.3.
    EXPECT_EQ(pixelAt(512, 228), 0xffffffu);
    EXPECT_EQ(pixelAt(579, 228), 0xffffffu);
    EXPECT_EQ(pixelAt(505, 228), 0x000000u);
    EXPECT_EQ(pixelAt(586, 228), 0x000000u);
    EXPECT_EQ(pixelAt(545, 194), 0xffffffu);
    EXPECT_EQ(pixelAt(545, 187), 0x000000u);

    // Moving the camera moves the particle on screen; the sprites stay.
    iCameraLocationSet(cam, {2 * 5.5f / 16, 0, -10});
    // The camera moved 2 world units right at depth 0: the particle moves 50 px left.
    EXPECT_EQ(pixelAt(545 - 50, 228), 0xffffffu);
    EXPECT_EQ(pixelAt(509 - 50 - 4, 228), 0x000000u);
    EXPECT_EQ(pixelAt(582 - 50 + 4, 228), 0x000000u);
}

TEST_F(EngineTest, ARecedingParticleScrollsWithTheWorldPlane) {
    open();
    auto [cam, ps, em] = risingParticles();
    iParticleEmitterSpeedSet(em, 0, 0);
    iParticleEmitterEmit(em, 1, 1);
    clock.advance(1000);
    // After 1 s the particle is 78 px above the centre, 4 units deep.
    EXPECT_GT(pixelAt(400, 300 - 78), 0x202020u);
    // The world scrolls 2 units: the camera moves 2 * 5.5 / 16. The particle moves the 50 px
    // the world moves, not the 36 px its depth alone would give, so a fire leaves no trail.
    iCameraLocationSet(cam, {2 * 5.5f / 16, 0, -10});
    EXPECT_GT(pixelAt(350, 300 - 78), 0x202020u);
    EXPECT_EQ(pixelAt(364, 300 - 78), 0x000000u);
    // Particles born after the move are seen from where the camera is now.
    iParticleEmitterEmit(em, 1, 1);
    EXPECT_GT(pixelAt(400 - 50, 300), 0x202020u);
}

TEST_F(EngineTest, ParticlesRiseUnderGravityAndDieAtTheEndOfTheirLife) {
    open();
    auto [cam, ps, em] = risingParticles();
    iParticleRenderModeSet(ps, 1);
    iParticleEmitterEmit(em, 10, 1);
    clock.advance(1000);
    // After 1 s: y = 1.5, z = 4: 16/5.5 * 10/14 * 1.5 = 3.1 units up: 78 px above centre.
    EXPECT_GT(pixelAt(400, 300 - 78), 0x404040u);
    EXPECT_EQ(pixelAt(400, 300), 0x000000u);
    // The flow is 10 per 100 ms of game time, however often the emitter is asked; after a
    // pause it makes up for 100 ms at the most.
    for (int i = 0; i < 3; ++i) iParticleEmitterEmit(em, 10, 1);
    EXPECT_EQ(engine->particle(ps).alive, 20);
    for (int i = 0; i < 20; ++i) {
        clock.advance(15);
        iParticleEmitterEmit(em, 10, 1);
    }
    EXPECT_EQ(engine->particle(ps).alive, 20 + 30);
    for (int i = 0; i < 200; ++i) { // the capacity caps the flow
        clock.advance(15);
        iParticleEmitterEmit(em, 10, 1);
    }
    EXPECT_EQ(engine->particle(ps).alive, 100);
    clock.advance(2000);
    EXPECT_EQ(engine->particle(ps).alive, 0);
    iParticleDestroy(ps);
    EXPECT_FALSE(engine->particle(ps).exists);
    iParticleEmitterEmit(em, 10, 1);
}

// A burst comes whole however soon after the last, and leaves the flow as it was.
TEST_F(EngineTest, ABurstComesWholeAtOnce) {
    open();
    auto [cam, ps, em] = risingParticles();
    iParticleEmitterEmit(em, 10, 1);
    iParticleEmitterBurst(em, 12, 1);
    iParticleEmitterBurst(em, 12, 1);
    EXPECT_EQ(engine->particle(ps).alive, 10 + 24);
    clock.advance(50);
    iParticleEmitterEmit(em, 10, 1); // half of the 100 ms flow since the last emit
    EXPECT_EQ(engine->particle(ps).alive, 34 + 5);
    iParticleEmitterBurst(em, 500, 1);
    EXPECT_EQ(engine->particle(ps).alive, 100) << "no more than its capacity";
}

TEST_F(EngineTest, RunLoopKeepsTheFixedStepAgainstTheClock) {
    Engine& e = open();
    int inits = 0, runs = 0;
    e.setCallbacks({[&] {
                        ++inits;
                        iFrqSet(0.015f);
                    },
                    [&] {
                        ++runs;
                        if (runs == 100) iExit();
                    },
                    nullptr});
    uint32_t start = clock.nowMs();
    int renders = 0;
    e.setRenderObserver([&] { ++renders; });
    e.runLoop([&] { clock.advance(5); });
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(runs, 100);
    // 100 steps of 15 ms, the first at once.
    EXPECT_NEAR(double(clock.nowMs() - start), 99 * 15.0, 5.0);
    EXPECT_EQ(e.frameCount(), 100u);
    // Drawings follow the display (60 Hz without a window), not the steps.
    EXPECT_NEAR(renders, 99 * 15.0 / (1000.0 / 60), 2.0);
}

// The steps of a loop at a 144 Hz display against the same steps run one by one: the
// game reads the same times and ends in the same place, while the drawings between steps
// show sprites part of the way, except where a sprite was put somewhere new.
TEST_F(EngineTest, SmoothMotionDrawsBetweenStepsWithoutChangingThem) {
    struct Run {
        std::vector<uint32_t> ticks;
        std::vector<float> drawn, walker;
    };
    auto play = [&](bool loop) {
        Run r;
        clock.set(1000);
        Engine& e = open();
        Handle walker = 0, jumper = 0;
        float x = 0;
        e.setCallbacks(
            {[&] {
                 walker = imageSprite("data/red.png", {0, 0}, {1, 1});
                 jumper = imageSprite("data/blue.png", {0, 5}, {1, 1});
             },
             [&] {
                 r.ticks.push_back(GetTickCount());
                 x -= 0.2f;
                 iSpriteLocationSet(walker, {x, 0});
                 // Wraps round every tenth step, as a scenery tile does.
                 iSpriteLocationSet(jumper, {r.ticks.size() % 10 == 0 ? 12.0f : -12.0f, 5});
                 r.walker.push_back(iSpriteLocation(walker).x);
             },
             nullptr});
        e.setRenderObserver([&] {
            if (loop) r.drawn.push_back(e.sprite(walker).drawnAt.x);
            float j = e.sprite(jumper).drawnAt.x;
            EXPECT_TRUE(j == 12.0f || j == -12.0f) << "a wrap is never slid: " << j;
        });
        uint32_t start = clock.nowMs();
        for (int k = 0; loop ? k <= 144 : k < 67; ++k) {
            if (loop) {
                clock.setPrecise(start + k * 1000.0 / 144);
                e.pump();
            } else {
                clock.set(start + k * 15);
                e.frame();
            }
        }
        return r;
    };
    Run stepped = play(false), paced = play(true);
    ASSERT_EQ(paced.ticks.size(), 67u);
    EXPECT_EQ(paced.ticks, stepped.ticks);
    EXPECT_EQ(paced.walker, stepped.walker);
    // Each drawing moves the walker by the same part of a step: 0.2 * (1000 / 144) / 15.
    for (size_t i = 4; i < paced.drawn.size(); ++i)
        EXPECT_NEAR(paced.drawn[i - 1] - paced.drawn[i], 0.2 * 1000 / 144 / 15, 1e-3) << i;
}

TEST_F(EngineTest, StallsCatchUpAFewStepsAndDrawOnce) {
    Engine& e = open();
    int runs = 0, renders = 0, betweens = 0;
    e.setCallbacks({nullptr, [&] { ++runs; }, nullptr});
    e.setRenderObserver([&] { ++renders; });
    e.runLoop([&] {
        if (++betweens == 2) clock.advance(1000); // a stall of 66 steps
        if (betweens == 3) iExit();
    });
    EXPECT_EQ(runs, 1 + 4);
    EXPECT_EQ(renders, 2);
}

TEST_F(EngineTest, AFailingCallbackEndsTheLoopWithTheHostMessage) {
    Engine& e = open();
    e.setCallbacks({nullptr, [] { throw std::runtime_error("boom"); }, nullptr});
    testing::internal::CaptureStderr();
    e.runLoop([&] { clock.advance(15); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Problem with running game dll run procedure"), std::string::npos);
    EXPECT_NE(err.find("boom"), std::string::npos);
    EXPECT_TRUE(e.exitRequested());
    EXPECT_EQ(e.frameCount(), 1u);
}

TEST_F(EngineTest, EscEndsTheEngineUnlessDisabled) {
    Engine& e = open();
    e.keyDown(1);
    e.frame();
    EXPECT_TRUE(e.exitRequested());

    open();
    engine->setCallbacks({[] { iEscEnable(0); }, nullptr, nullptr});
    engine->frame();
    engine->keyDown(1);
    engine->frame();
    EXPECT_FALSE(engine->exitRequested());
}

} // namespace
