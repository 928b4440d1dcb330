// Sprites per second through our engine against raw SDL_Renderer calls, both on SDL's
// software renderer drawing into an 800 x 600 surface. The sprites are alpha blended,
// colour modulated, and every fourth one is rotated.
#include "engine/context.h"
#include "engine/offscreen.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Times one full redraw of the same scene along two paths. A seeded list of sprite specs and one
// generated blob texture feed both benchmarks: the engine path takes the blob as an in-memory DDS
// file and keeps its sprites between draws, while the raw path fills a surface with it and submits
// each sprite again every frame. Scene building stays outside the timed loops, and each benchmark
// reports iterations times sprite count as items.
constexpr int kTextureSide = 32;

std::string quadMesh() {
    return "KORVANTA-MESH 1\nvertices 4\n-0.8 0.8 0 0 0\n0.8 0.8 0 1 0\n0.8 -0.8 0 1 1\n"
           "-0.8 -0.8 0 0 1\ntriangles 2\n0 1 2\n0 2 3\n";
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A soft round blob: white with alpha falling off from the centre.
uint32_t blobPixel(int x, int y) {
    float dx = (float(x) + 0.5f) / kTextureSide - 0.5f,
          dy = (float(y) + 0.5f) / kTextureSide - 0.5f;
    // Alpha reaches zero half a texture from the centre. Corner pixels come out negative, about
    // -0.37, so the clamp must precede the unsigned conversion.
    float a = 1.0f - 2.0f * std::sqrt(dx * dx + dy * dy);
    auto alpha = uint32_t(std::clamp(a, 0.0f, 1.0f) * 255);
    return alpha << 24 | 0xffffffu;
}

// The header is the 4-byte magic plus 31 little-endian words, 124 bytes, so pixels start at byte
// 128 and the file is 4224 bytes long.
std::vector<uint8_t> blobDds() {
    std::vector<uint8_t> b{'D', 'D', 'S', ' '};
    put32(b, 124);
    put32(b, 0x100f);
    put32(b, kTextureSide);
    put32(b, kTextureSide);
    put32(b, kTextureSide * 4);
    for (int i = 0; i < 13; ++i) put32(b, 0);
    for (uint32_t v : {32u, 0x41u, 0u, 32u, 0xff0000u, 0xff00u, 0xffu, 0xff000000u}) put32(b, v);
    for (int i = 0; i < 5; ++i) put32(b, 0);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x) put32(b, blobPixel(x, y));
    return b;
}

struct SpriteSpec {
    float x, y, scale, angle;
    float r, g, b, a;
};

// The fixed seed gives both benchmarks identical sprites for the same n. Indices divisible by 360
// get angle 0 despite being fourth ones.
std::vector<SpriteSpec> specs(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> ux(-15, 15), uy(-11, 11), us(0.5f, 1.0f), uc(0.3f, 1);
    std::vector<SpriteSpec> out;
    for (int i = 0; i < n; ++i)
        out.push_back({ux(rng), uy(rng), us(rng), i % 4 == 0 ? float(i % 360) : 0.0f, uc(rng),
                       uc(rng), uc(rng), uc(rng)});
    return out;
}

void EngineSprites(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::Engine eng(engine::EngineConfig{});
    engine::EngineBinding bind(eng);
    eng.open();
    const std::string mesh = quadMesh();
    const auto dds = blobDds();
    Handle texture = iTextureCreateFromMemory(dds.data(), int(dds.size()), 1);
    for (const auto& s : specs(n)) {
        Handle h = iSpriteCreateFromMemory(mesh.data(), int(mesh.size()), 0, 0, 1, 0);
        iSpriteTextureSet(h, texture);
        iSpriteLocationSet(h, {s.x, s.y});
        iSpriteScaleSet(h, {s.scale, s.scale});
        iSpriteOrientationSet(h, s.angle);
        iSpriteColorSet(h, s.r, s.g, s.b, s.a);
        iSpriteShow(h);
    }
    engine::OffscreenView view;
    view.draw(); // textures converted before timing
    for (auto _ : state) view.draw();
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void RawSprites(benchmark::State& state) {
    const int n = int(state.range(0));
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* blob =
        SDL_CreateRGBSurfaceWithFormat(0, kTextureSide, kTextureSide, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
            static_cast<uint32_t*>(blob->pixels)[y * blob->pitch / 4 + x] = blobPixel(x, y);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, blob);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    const auto all = specs(n);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const auto& s : all) {
            float side = 1.6f * s.scale * 25;
            // Maps a 32 by 24 unit world with y up to pixels at 25 per unit, from centre to
            // top-left corner: a scale 1 sprite at (0, 0) gets side 40 and corner (380, 280).
            SDL_FRect dst{(s.x + 16) * 25 - side / 2, (12 - s.y) * 25 - side / 2, side, side};
            // Modulation is state of the one shared texture, so it is set before every copy.
            // Adding 0.5 rounds: 0.5 becomes 128.
            SDL_SetTextureColorMod(t, Uint8(s.r * 255 + 0.5f), Uint8(s.g * 255 + 0.5f),
                                   Uint8(s.b * 255 + 0.5f));
            SDL_SetTextureAlphaMod(t, Uint8(s.a * 255 + 0.5f));
            if (s.angle == 0)
                SDL_RenderCopyF(r, t, nullptr, &dst);
            else
                SDL_RenderCopyExF(r, t, nullptr, &dst, -double(s.angle), nullptr, SDL_FLIP_NONE);
        }
        // Presenting flushes commands still queued, keeping their cost inside the timed iteration.
        SDL_RenderPresent(r);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    // The texture goes before its renderer, which would otherwise free it first, and the target
    // surface outlives the renderer drawing into it.
    SDL_DestroyTexture(t);
    SDL_FreeSurface(blob);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

} // namespace

BENCHMARK(EngineSprites)
    ->Name("SpriteThroughput/Engine")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RawSprites)
    ->Name("SpriteThroughput/Raw")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
