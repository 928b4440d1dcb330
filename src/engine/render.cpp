#include "engine/render.h"
#include "engine/media_libraries.h"
#include "engine/particles.h"


#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPixelsPerUnit = 25.0f;
constexpr float kViewW = 800, kViewH = 600;

Uint8 channel(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool offView(float cx, float cy, float halfW, float halfH) {
    return cx + halfW < 0 || cx - halfW > kViewW || cy + halfH < 0 || cy - halfH > kViewH;
}

} // namespace

void setRenderHints() {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
}

bool savePng(SDL_Surface* surface, const std::string& file) {
    std::string error;
    auto image = LoadImageCalls(kImageLibrary, error);
    if (!image) SDL_SetError("%s", error.c_str());
    return image && image->savePng(surface, file.c_str()) == 0;
}

SceneRenderer::~SceneRenderer() {
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
}

SDL_Texture* SceneRenderer::texture(Engine::Impl& e, Image& image, bool linear) {
    size_t index = size_t(image.slot) * 2 + (linear ? 1 : 0);
    if (index >= textures_.size()) textures_.resize(index + 1, nullptr);
    SDL_Texture*& t = textures_[index];
    if (t) return t;
    SDL_Surface* pixels = e.pixels(image);
    if (!pixels) return nullptr;
    t = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!t) return nullptr;
    uploaded_.push_back({index, image.weak_from_this(), image.releases});
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Should the other filter be wanted too (rare), the picture is decoded again.
    if (!keepPixels_) image.surface.reset();
    return t;
}

void SceneRenderer::releaseUnused() {
    std::erase_if(uploaded_, [this](const Upload& u) {
        auto image = u.image.lock();
        if (image && image->releases == u.releases) return false;
        SDL_DestroyTexture(textures_[u.index]);
        textures_[u.index] = nullptr;
        return true;
    });
}

void SceneRenderer::draw(Engine::Impl& e) {
    releaseUnused();
    SDL_SetRenderDrawColor(renderer_, channel(e.wipe[0]), channel(e.wipe[1]), channel(e.wipe[2]),
                           255);
    SDL_RenderClear(renderer_);
    drawSprites(e);
    drawPrints(e);
}

// Back to front: sprites of priority 2 and more, the particles, the rest, then text.
void SceneRenderer::drawSprites(Engine::Impl& e) {
    bool particlesDrawn = false;
    for (const Sprite* s : e.orderedSprites()) {
        if (!particlesDrawn && s->priority < 2) {
            drawParticles(e);
            particlesDrawn = true;
        }
        drawSprite(e, *s, e.drawnLocation(*s));
    }
    if (!particlesDrawn) drawParticles(e);
}

void SceneRenderer::drawSprite(Engine::Impl& e, const Sprite& s, TVector2 at) {
    if (!s.visible || !s.mesh || !s.image || !(s.a > 0)) return;
    Uint8 alpha = channel(s.a);
    if (alpha == 0) return;
    const MeshData& m = *s.mesh;
    const float w = (m.maxX - m.minX) * s.scale.x * kPixelsPerUnit;
    const float h = (m.maxY - m.minY) * s.scale.y * kPixelsPerUnit;
    // The sprite turns about its location; the mesh may be off centre.
    const float px = (at.x + 16) * kPixelsPerUnit;
    const float py = (12 - at.y) * kPixelsPerUnit;
    const float left = px + std::min(m.minX * s.scale.x, m.maxX * s.scale.x) * kPixelsPerUnit;
    const float top = py - std::max(m.maxY * s.scale.y, m.minY * s.scale.y) * kPixelsPerUnit;
    const float aw = std::fabs(w), ah = std::fabs(h);
    if (aw < 0.01f || ah < 0.01f) return;
    if (s.orientation == 0) {
        if (left + aw < 0 || left > kViewW || top + ah < 0 || top > kViewH) return;
    } else {
        float reach = std::max({std::fabs(left - px), std::fabs(left + aw - px),
                                std::fabs(top - py), std::fabs(top + ah - py)}) *
                      1.4143f;
        if (offView(px, py, reach, reach)) return;
    }
    SDL_Texture* t = texture(e, *s.image, s.mipFilter != 0);
    if (!t) return;
    SDL_SetTextureColorMod(t, channel(s.r), channel(s.g), channel(s.b));
    SDL_SetTextureAlphaMod(t, alpha);
    int flip = SDL_FLIP_NONE;
    if ((w < 0) != m.flipX) flip |= SDL_FLIP_HORIZONTAL;
    if ((h < 0) != m.flipY) flip |= SDL_FLIP_VERTICAL;
    const SDL_FRect dst{left, top, aw, ah};
    if (s.orientation == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, t, nullptr, &dst);
    } else {
        const SDL_FPoint centre{px - left, py - top};
        SDL_RenderCopyExF(renderer_, t, nullptr, &dst, -double(s.orientation), &centre,
                          SDL_RendererFlip(flip));
    }
}

void SceneRenderer::drawParticles(Engine::Impl& e) {
    Camera cam = e.camera;
    cam.location = e.drawnCameraLocation();
    const uint32_t now = e.nowMs();
    for (auto& [h, ps] : e.particleSystems) {
        if (!ps.visible || ps.count == 0 || !ps.image) continue;
        e.expire(ps);
        SDL_Texture* t = texture(e, *ps.image, true);
        if (!t) continue;
        SDL_SetTextureBlendMode(t, ps.renderMode == 1 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        for (size_t i = 0; i < ps.count; ++i) {
            const Particle& p = ps.at(i);
            ParticleSample s = sampleParticle(ps, p, float(now - p.born) / 1000.0f);
            ParticleOnView v;
            if (!particleOnView(cam, p, s, v)) continue;
            const float cx = v.x, cy = v.y;
            float w = std::fabs(s.size.x) * v.pixelsPerUnit,
                  hgt = std::fabs(s.size.y) * v.pixelsPerUnit;
            if (offView(cx, cy, w / 2, hgt / 2)) continue;
            Uint8 alpha = channel(s.alpha);
            if (alpha == 0) continue;
            SDL_SetTextureColorMod(t, channel(s.color.x), channel(s.color.y), channel(s.color.z));
            SDL_SetTextureAlphaMod(t, alpha);
            const SDL_FRect dst{cx - w / 2, cy - hgt / 2, w, hgt};
            SDL_RenderCopyF(renderer_, t, nullptr, &dst);
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
}

void SceneRenderer::drawPrints(Engine::Impl& e) {
    for (const Print& p : e.prints) {
        if (!p.font || !p.font->atlas || p.quads.empty()) continue;
        Uint8 alpha = channel(p.view.a);
        if (alpha == 0) continue;
        SDL_Texture* t = texture(e, *p.font->atlas, true);
        if (!t) continue;
        SDL_SetTextureColorMod(t, channel(p.view.r), channel(p.view.g), channel(p.view.b));
        SDL_SetTextureAlphaMod(t, alpha);
        for (const GlyphQuad& q : p.quads) SDL_RenderCopyF(renderer_, t, &q.src, &q.dst);
    }
}

} // namespace engine
