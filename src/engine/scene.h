// The scene model shared by both backends: what the game has made and set, with no
// knowledge of how it is shown.
#pragma once

#include "engine/context.h"
#include "engine/engine.h"
#include "engine/readers.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture, shared by every texture made from the same file or memory id. Its pixels are
// decoded when it is first drawn (or asked about), so a screen decodes only what it shows;
// the window's renderer lets them go once they are uploaded, and a later software drawing
// (a screenshot) decodes them again. Once no texture, sprite, font or particle system holds
// it, it goes, and each renderer lets its upload go at its next drawing: a level's pictures
// do not stay on after the level.
struct Image : std::enable_shared_from_this<Image> {
    int slot = 0; // index into each renderer's texture cache
    std::string path;
    std::string name; // the resolved file or memory id, for messages
    // Makes the pixels (on any thread); null when there is nothing to decode.
    std::function<SurfacePtr(std::string& error)> decode;
    bool failed = false;       // could not be read or decoded: it draws nothing
    int width = 0, height = 0; // known once decoded
    SurfacePtr surface;        // 32-bit with alpha, while held
    int releases = 0;          // how often the game let go of it (Engine::letGoOfPictures)
};

// A fading presentation effect: full strength at `start`, none `ms` later.
struct Fade {
    uint32_t start = 0, ms = 0;
    // 1 .. 0 over the fade, 0 outside it.
    float strength(uint32_t now) const {
        if (ms == 0 || now - start >= ms) return 0;
        return 1.0f - float(now - start) / float(ms);
    }
};

struct Sprite {
    Handle handle = 0;
    bool visible = false;
    TVector2 location{0, 0}, scale{1, 1};
    // Where and whether it was shown after the step before the last one: drawings between
    // steps start from here (see Engine::Impl::drawnLocation).
    TVector2 previous{0, 0};
    bool previousVisible = false;
    int priority = 1;
    float r = 1, g = 1, b = 1, a = 1;
    float orientation = 0;
    int textureMode = 0, mipFilter = 1;
    Handle setTexture = 0;
    std::vector<Handle> swapped; // most recent last; the last one is shown
    Handle shown = 0;
    std::shared_ptr<Image> image; // of the shown texture
    std::shared_ptr<const MeshData> mesh;
    // iSpriteFlash: its colour and its fade on the engine's clock.
    float flash[3] = {0, 0, 0};
    Fade flashFade;
};

struct Camera {
    TVector3 location{0, 0, -10};
    float fovDegrees = 45;
};

struct Font {
    std::shared_ptr<const FontData> data; // null when the file could not be read
    std::shared_ptr<Image> atlas;
    std::array<int, 256> latin{}; // glyph index + 1 for codepoints below 256
    std::unordered_map<uint32_t, int> others;

    const Glyph* glyph(uint32_t codepoint) const;
};

struct GlyphQuad {
    SDL_Rect src;
    SDL_FRect dst; // pixels of the 800 x 600 view
};

struct Print {
    PrintView view;
    std::shared_ptr<Font> font;
    std::vector<GlyphQuad> quads;
};

// One particle's state at birth; its place at any later time follows from it.
struct Particle {
    uint32_t born; // engine clock, ms
    TVector3 p0, v0, g;
    TVector2 cameraAtBirth; // x, y of the camera when the particle was born
    TVector2 sizeBirth, sizeDeath;
    float glow = 1; // brightness of this particle, from the flicker of additive systems
};

struct ParticleSystem {
    std::shared_ptr<Image> image;
    int capacity = 0;
    TVector3 gravity{0, 0, 0};
    float airResistance = 0;
    TVector3 colorBirth{1, 1, 1}, colorDeath{1, 1, 1};
    float lifeTime = 1;
    int renderMode = 0;
    bool visible = true;
    std::vector<Particle> ring; // grows up to capacity
    size_t first = 0, count = 0;
    std::vector<Handle> emitters;

    const Particle& at(size_t i) const { return ring[(first + i) % ring.size()]; }
};

struct Emitter {
    Handle system = 0;
    TVector3 location{0, 0, 0}, directionFrom{0, 0, 0}, directionTo{0, 0, 0};
    float speedFrom = 1, speedTo = 1;
    TVector2 sizeBirth{1, 1}, sizeDeath{1, 1};
    float carry = 0;         // fractional particles owed from earlier emits
    bool emitted = false;    // the first emit comes out at once
    uint32_t lastEmitMs = 0; // engine clock of the last emit
};

struct Sound {
    std::string path;
    bool loaded = false;
    bool music = false;
    bool knownLength = false;
    uint32_t lengthMs = 0;
    uint32_t playMs = 0; // this play's length, repeats included
    bool playing = false;
    bool looping = false;
    uint32_t startMs = 0;
    int starts = 0;
    float volume = 1; // the loudness it was last started at
    std::shared_ptr<Mix_Chunk> chunk;
    std::shared_ptr<Mix_Music> stream;
    int channel = -1;
};

} // namespace engine
