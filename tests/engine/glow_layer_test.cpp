// The glow layer against SDL's software renderer adding the same particles one by one, each a
// copy with its colour and alpha modulation, over the same picture.
#include "engine/glow_layer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

using engine::GlowLayer;
using engine::GlowQuad;

constexpr int kW = 800, kH = 600;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface picture(int w, int h, const std::function<uint32_t(int, int)>& argb) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = argb(x, y);
    return s;
}

uint32_t grey(int v, int a) {
    return uint32_t(a) << 24 | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

// A soft round blob of premultiplied white, as the flames' pictures are.
Surface flame() {
    return picture(64, 64, [](int x, int y) {
        const double r = std::hypot(x - 31.5, y - 31.5) / 32;
        const int v = int(std::lround(255 * std::pow(std::max(0.0, 1 - r), 2)));
        return grey(v, v);
    });
}

// Colours of its own under an alpha of its own.
Surface tinted() {
    return picture(48, 40, [](int x, int y) {
        const double r = std::hypot(x - 23.5, y - 19.5) / 22;
        const auto a = uint32_t(std::lround(255 * std::clamp(1.2 - r, 0.0, 1.0)));
        return a << 24 | uint32_t(x * 5) << 16 | uint32_t(255 - y * 6) << 8 | 90u;
    });
}

// An 800 x 600 software picture over a background of many colours.
struct View {
    Surface target;
    SDL_Renderer* renderer = nullptr;

    View()
        : target(picture(kW, kH, [](int x, int y) {
              return 0xff000000u | uint32_t(x * 255 / kW) << 16 | uint32_t(y * 200 / kH) << 8 |
                     uint32_t((x + y) % 97);
          })) {
        renderer = SDL_CreateSoftwareRenderer(target.get());
    }
    ~View() { SDL_DestroyRenderer(renderer); }

    std::vector<uint32_t> pixels() {
        SDL_RenderFlush(renderer);
        std::vector<uint32_t> out;
        for (int y = 0; y < kH; ++y) {
            const auto* row = static_cast<const uint32_t*>(target->pixels) + y * target->pitch / 4;
            out.insert(out.end(), row, row + kW);
        }
        return out;
    }
};

// The picture after adding the quads one by one as the engine's copies did, and through a
// glow layer.
struct Both {
    std::vector<uint32_t> background, copies, layer;
};

Both draw(SDL_Surface* particle, const std::vector<GlowQuad>& quads) {
    Both out;
    {
        View view;
        out.background = view.pixels();
        SDL_Texture* t = SDL_CreateTextureFromSurface(view.renderer, particle);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        for (const GlowQuad& q : quads) {
            SDL_SetTextureColorMod(t, q.colour[0], q.colour[1], q.colour[2]);
            SDL_SetTextureAlphaMod(t, q.alpha);
            const SDL_FRect dst{q.left, q.top, q.width, q.height};
            SDL_RenderCopyF(view.renderer, t, nullptr, &dst);
        }
        out.copies = view.pixels();
        SDL_DestroyTexture(t);
    }
    View view;
    {
        GlowLayer layer(view.renderer, kW, kH);
        const engine::GlowPicture glow = engine::glowPicture(particle);
        for (const GlowQuad& q : quads) layer.add(glow, q);
        layer.addOnto();
        out.layer = view.pixels();
    }
    return out;
}

struct Difference {
    int largest = 0;    // of any channel
    double mean = 0;    // over every channel of every pixel
    double changed = 0; // share of pixels the copies changed
};

Difference compare(const Both& b) {
    Difference d;
    long sum = 0, changed = 0;
    for (size_t i = 0; i < b.copies.size(); ++i) {
        changed += b.copies[i] != b.background[i];
        for (int shift : {0, 8, 16}) {
            const int e =
                std::abs(int(b.copies[i] >> shift & 255) - int(b.layer[i] >> shift & 255));
            d.largest = std::max(d.largest, e);
            sum += e;
        }
    }
    d.mean = double(sum) / double(b.copies.size() * 3);
    d.changed = double(changed) / double(b.copies.size());
    return d;
}

// Particles of every size from a few pixels to half the view, some across its edges, faint
// and bright, some with a channel left dark.
std::vector<GlowQuad> scattered(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-120, 820), y(-120, 620), size(2, 400);
    std::uniform_int_distribution<int> channel(0, 255), faint(1, 60);
    std::vector<GlowQuad> quads;
    for (int i = 0; i < count; ++i) {
        GlowQuad q{x(rng), y(rng), size(rng), size(rng), {}, 0};
        for (Uint8& c : q.colour) c = Uint8(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : channel(rng));
        q.alpha = Uint8(i % 3 == 0 ? channel(rng) : faint(rng));
        quads.push_back(q);
    }
    return quads;
}

TEST(GlowLayer, AddsUpAsSdlAddsEachParticleByItself) {
    struct Case {
        const char* name;
        Surface particle;
    };
    Case cases[] = {{"premultiplied white", flame()}, {"colours and alpha apart", tinted()}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Difference d = compare(draw(c.particle.get(), scattered(7, 300)));
        EXPECT_GT(d.changed, 0.5) << "the particles light most of the view";
        // Only the bilinear filter's own rounding tells the two apart.
        EXPECT_LE(d.largest, 6);
        EXPECT_LT(d.mean, 0.25);
    }
}

// Each particle adds whole steps, rounded down: a texel of 30 under an alpha of 56 adds
// 30 * (30 * 56 / 255) / 255 < 1, nothing, however many particles lie on one another.
TEST(GlowLayer, AParticleTooFaintToAddAStepAddsNothingHoweverMany) {
    const Surface uniform = picture(8, 8, [](int, int) { return grey(30, 30); });
    const std::vector<GlowQuad> quads(200, GlowQuad{100, 50, 300, 200, {255, 255, 255}, 56});
    const Both b = draw(uniform.get(), quads);
    EXPECT_EQ(b.copies, b.background);
    EXPECT_EQ(b.layer, b.background);
}

// Past white a channel stays white, however much more is added (258 full particles add
// 65,790 steps of red, more than 16 bits count, at the left edge where the background has
// no red), and a dark channel gets nothing.
TEST(GlowLayer, LightPastWhiteStaysWhite) {
    const Surface full = picture(4, 4, [](int, int) { return grey(255, 255); });
    const std::vector<GlowQuad> quads(258, GlowQuad{0, 100, 200, 300, {255, 128, 0}, 255});
    const Both b = draw(full.get(), quads);
    EXPECT_EQ(b.layer, b.copies);
    const size_t inside = size_t(250) * kW + 1;
    EXPECT_EQ(b.layer[inside] & 0xffff00u, 0xffff00u);
    EXPECT_EQ(b.layer[inside] & 0xffu, b.background[inside] & 0xffu);
}

} // namespace
