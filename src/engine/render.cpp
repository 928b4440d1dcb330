/*
 * Draws one scene per call to draw(), working in pixels of an 800 x 600 view and leaving the
 * presenting to the caller. Stale uploads go first, then newly shown pictures are decoded and
 * uploaded, and only then is the view cleared and painted back to front. place() decides both what
 * is worth decoding and what gets drawn. The texture and glow tables outlive a drawing: they fill
 * on first use, and the upload list says when an entry must go. Textures are shared between
 * sprites, particles and text, so whoever draws sets the colour and alpha first and leaves the
 * blend mode at BLEND.
 */
#include "engine/render.h"
#include "engine/media_libraries.h"
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The view spans 32 by 24 units, x from -16 to 16 and y from -12 to 12, with the origin at pixel
// (400, 300).
constexpr float kPixelsPerUnit = 25.0f;
constexpr float kViewW = 800, kViewH = 600;

// Adding 0.5 rounds to nearest: 0.5 becomes 128, and anything under about 0.002 becomes 0.
Uint8 channel(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool offView(float cx, float cy, float halfW, float halfH) {
    return cx + halfW < 0 || cx - halfW > kViewW || cy + halfH < 0 || cy - halfH > kViewH;
}

// Where a sprite falls on the 800 x 600 view, in pixels.
struct Placement {
    float w, h;   // signed: negative scales mirror
    float px, py; // the location it turns about
    float left, top;
    bool shown; // something to draw, at least partly on the view
};

// A mesh from -1 to 1 at scale 2 and location (0, 0) gets w = 100, px = 400 and left = 350. An
// early return leaves `shown` false.
Placement place(const Sprite& s, TVector2 at) {
    Placement p{};
    // An alpha that rounds to 0 counts as hidden too, so an invisible sprite never causes its
    // picture to be decoded.
    if (!s.visible || !s.mesh || !s.image || !(s.a > 0) || channel(s.a) == 0) return p;
    const MeshData& m = *s.mesh;
    p.w = (m.maxX - m.minX) * s.scale.x * kPixelsPerUnit;
    p.h = (m.maxY - m.minY) * s.scale.y * kPixelsPerUnit;
    // The sprite turns about its location; the mesh may be off centre.
    p.px = (at.x + 16) * kPixelsPerUnit;
    // Scene y grows upwards and view y downwards: 12 lands on row 0, -12 on row 600.
    p.py = (12 - at.y) * kPixelsPerUnit;
    // A negative scale swaps the mesh's edges, so the leftmost is picked after scaling: with minX
    // -1, maxX 3 and scale -1 the left edge lies 75 pixels left of the location.
    p.left = p.px + std::min(m.minX * s.scale.x, m.maxX * s.scale.x) * kPixelsPerUnit;
    p.top = p.py - std::max(m.maxY * s.scale.y, m.minY * s.scale.y) * kPixelsPerUnit;
    const float aw = std::fabs(p.w), ah = std::fabs(p.h);
    if (aw < 0.01f || ah < 0.01f) return p;
    if (s.orientation == 0) {
        p.shown = !(p.left + aw < 0 || p.left > kViewW || p.top + ah < 0 || p.top > kViewH);
    } else {
        // No corner is further from the pivot than the longest edge distance times the square root
        // of 2, rounded up here. With edges 30 and 40 away the corner is at 50 and reach is about
        // 57, so the test holds for any angle; it may keep a sprite just off the view but drops
        // none that shows.
        float reach = std::max({std::fabs(p.left - p.px), std::fabs(p.left + aw - p.px),
                                std::fabs(p.top - p.py), std::fabs(p.top + ah - p.py)}) *
                      1.4143f;
        p.shown = !offView(p.px, p.py, reach, reach);
    }
    return p;
}

} // namespace

void setRenderHints() {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
}

bool savePng(SDL_Surface* surface, const std::string& file) {
    std::string error;
    auto image = LoadImageCalls(kImageLibrary, error);
    // The loader's message goes into SDL's error, where the caller can read it; "%s" keeps a
    // percent sign in it from being taken as a format.
    if (!image) SDL_SetError("%s", error.c_str());
    return image && image->savePng(surface, file.c_str()) == 0;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, bool keepPixels)
    : renderer_(renderer), keepPixels_(keepPixels) {
    SDL_RendererInfo info;
    glowOnCpu_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// Must run while the renderer still exists, since the textures belong to it; SdlVideo resets its
// scene before destroying the renderer.
SceneRenderer::~SceneRenderer() {
    glow_.reset();
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
}

SDL_Texture* SceneRenderer::texture(Engine::Impl& e, Image& image, bool linear) {
    // Slot 3 uses entry 6 for nearest and 7 for linear. A failed upload leaves the entry null, so
    // the next call tries again.
    size_t index = size_t(image.slot) * 2 + (linear ? 1 : 0);
    if (index >= textures_.size()) textures_.resize(index + 1, nullptr);
    SDL_Texture*& t = textures_[index];
    if (t) return t;
    SDL_Surface* pixels = e.pixels(image);
    if (!pixels) return nullptr;
    t = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!t) return nullptr;
    // The weak pointer lets the picture die while its upload remains; releaseUnused() notices
    // that, or a changed release count, at the next drawing.
    uploaded_.push_back({index, false, image.weak_from_this(), image.releases});
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Should the other filter be wanted too (rare), the picture is decoded again.
    if (!keepPixels_) image.surface.reset();
    return t;
}

const GlowPicture* SceneRenderer::glowPictureOf(Engine::Impl& e, Image& image) {
    const size_t index = size_t(image.slot);
    if (index >= glowPictures_.size()) glowPictures_.resize(index + 1);
    // Growing the table moves the owning pointers, not the glow pictures, so a returned pointer
    // stays good until releaseUnused() drops its entry.
    std::unique_ptr<GlowPicture>& g = glowPictures_[index];
    if (g) return g.get();
    SDL_Surface* pixels = e.pixels(image);
    if (!pixels) return nullptr;
    g = std::make_unique<GlowPicture>(engine::glowPicture(pixels));
    uploaded_.push_back({index, true, image.weak_from_this(), image.releases});
    if (!keepPixels_) image.surface.reset();
    return g.get();
}

void SceneRenderer::releaseUnused() {
    std::erase_if(uploaded_, [this](const Upload& u) {
        auto image = u.image.lock();
        // An upload made at count 2 goes once the count is 3, even if the picture is still held;
        // its next use uploads it afresh.
        if (image && image->releases == u.releases) return false;
        if (u.glow) {
            glowPictures_[u.index].reset();
        } else {
            SDL_DestroyTexture(textures_[u.index]);
            // texture() returns any non-null entry as it is, so a destroyed texture must not stay
            // in the table.
            textures_[u.index] = nullptr;
        }
        return true;
    });
}

void SceneRenderer::decodeNewPictures(Engine::Impl& e) {
    std::vector<std::pair<Image*, bool>> fresh; // and whether drawn with the linear filter
    for (const Sprite* s : e.orderedSprites()) {
        if (!s->image) continue;
        Image& image = *s->image;
        if (image.surface || image.failed) continue;
        const size_t index = size_t(image.slot) * 2 + (s->mipFilter != 0 ? 1 : 0);
        if (index < textures_.size() && textures_[index]) continue;
        // The shake is left out here. A sprite that only the shake brings into view is decoded
        // later, by texture() in drawSprite().
        if (place(*s, e.drawnLocation(*s)).shown) fresh.emplace_back(&image, s->mipFilter != 0);
    }
    // Two at a time, uploaded before the next two: a level's first drawing holds no more
    // than two pictures' pixels beside the textures.
    for (size_t i = 0; i + 1 < fresh.size(); i += 2) {
        e.decodeImages({fresh[i].first, fresh[i + 1].first});
        texture(e, *fresh[i].first, fresh[i].second);
        texture(e, *fresh[i + 1].first, fresh[i + 1].second);
    }
}

void SceneRenderer::draw(Engine::Impl& e) {
    // Comes before the decoding, which would otherwise take an upload about to be dropped for one
    // it can use.
    releaseUnused();
    decodeNewPictures(e);
    SDL_SetRenderDrawColor(renderer_, channel(e.wipe[0]), channel(e.wipe[1]), channel(e.wipe[2]),
                           255);
    SDL_RenderClear(renderer_);
    const TVector2 shake = e.shakeOffset(e.nowMs());
    // Set before anything is drawn, as sprites, particles and text all read it. A shake of (0.2,
    // 0.4) units becomes (5, -10) pixels.
    shake_ = {shake.x * kPixelsPerUnit, -shake.y * kPixelsPerUnit};
    drawSprites(e);
    drawPrints(e);
}

// Back to front: sprites of priority 2 and more, the particles, the rest, then text.
void SceneRenderer::drawSprites(Engine::Impl& e) {
    bool particlesDrawn = false;
    const uint32_t now = e.nowMs();
    // Back to scene units, because place() takes a location rather than pixels.
    const TVector2 shake{shake_.x / kPixelsPerUnit, -shake_.y / kPixelsPerUnit};
    for (const Sprite* s : e.orderedSprites()) {
        if (!particlesDrawn && s->priority < 2) {
            drawParticles(e);
            particlesDrawn = true;
        }
        const TVector2 at = e.drawnLocation(*s);
        drawSprite(e, *s, {at.x + shake.x, at.y + shake.y}, now);
    }
    // Without a sprite below priority 2, or with no sprites at all, the loop never reached the
    // particles.
    if (!particlesDrawn) drawParticles(e);
}

void SceneRenderer::drawSprite(Engine::Impl& e, const Sprite& s, TVector2 at, uint32_t now) {
    const Placement p = place(s, at);
    if (!p.shown) return;
    const Uint8 alpha = channel(s.a);
    const float flash = s.flashFade.strength(now);
    const MeshData& m = *s.mesh;
    const float w = p.w, h = p.h, px = p.px, py = p.py, left = p.left, top = p.top;
    const float aw = std::fabs(w), ah = std::fabs(h);
    SDL_Texture* t = texture(e, *s.image, s.mipFilter != 0);
    if (!t) return;
    // A flash tints the picture towards its colour and lights it with half as much again,
    // added over the picture's own opaque pixels.
    const float mix[3] = {1 + (s.flash[0] - 1) * flash, 1 + (s.flash[1] - 1) * flash,
                          1 + (s.flash[2] - 1) * flash};
    // A colour mod can only darken, so this pass tints and the added one below brightens. A flash
    // channel of 0.2 at strength 0.5 gives a factor of 0.6.
    SDL_SetTextureColorMod(t, channel(s.r * mix[0]), channel(s.g * mix[1]), channel(s.b * mix[2]));
    SDL_SetTextureAlphaMod(t, alpha);
    int flip = SDL_FLIP_NONE;
    // A negative scale and a mesh that is itself mirrored cancel out; only one of the two flips
    // the picture.
    if ((w < 0) != m.flipX) flip |= SDL_FLIP_HORIZONTAL;
    if ((h < 0) != m.flipY) flip |= SDL_FLIP_VERTICAL;
    const SDL_FRect dst{left, top, aw, ah};
    // SDL wants the pivot relative to the rectangle's corner. It turns clockwise, hence the
    // negated orientation below.
    const SDL_FPoint centre{px - left, py - top};
    const auto copy = [&] {
        if (s.orientation == 0 && flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, t, nullptr, &dst);
        else
            SDL_RenderCopyExF(renderer_, t, nullptr, &dst, -double(s.orientation), &centre,
                              SDL_RendererFlip(flip));
    };
    copy();
    if (flash > 0) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(t, channel(s.flash[0]), channel(s.flash[1]), channel(s.flash[2]));
        SDL_SetTextureAlphaMod(t, channel(s.a * flash * 0.5f));
        copy();
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
}

void SceneRenderer::drawParticles(Engine::Impl& e) {
    Camera cam = e.camera;
    // A copy of the camera takes the location for this drawing, leaving the scene's own camera
    // untouched.
    cam.location = e.drawnCameraLocation();
    const uint32_t now = e.nowMs();
    for (auto& [h, ps] : e.particleSystems) {
        if (!ps.visible || ps.count == 0 || !ps.image) continue;
        e.expire(ps);
        const bool additive = ps.renderMode == 1;
        // Additive systems in a row gather in one glow layer, which reaches the renderer only when
        // a blending system follows or the loop ends.
        if (additive && glowOnCpu_) {
            drawGlow(e, cam, ps, now);
            continue;
        }
        // The light added up so far lies under a system that blends.
        if (glow_) glow_->addOnto();
        SDL_Texture* t = texture(e, *ps.image, true);
        if (!t) continue;
        SDL_SetTextureBlendMode(t, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        for (size_t i = 0; i < ps.count; ++i) {
            ParticleQuad q;
            if (!particleQuad(cam, ps, ps.at(i), now, shake_, q)) continue;
            SDL_SetTextureColorMod(t, channel(q.r), channel(q.g), channel(q.b));
            SDL_SetTextureAlphaMod(t, channel(q.a));
            const SDL_FRect dst{q.left, q.top, q.width, q.height};
            SDL_RenderCopyF(renderer_, t, nullptr, &dst);
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    // Flushed before returning, so that the sprites drawn next cover the light.
    if (glow_) glow_->addOnto();
}

void SceneRenderer::drawGlow(Engine::Impl& e, const Camera& cam, ParticleSystem& ps, uint32_t now) {
    const GlowPicture* picture = glowPictureOf(e, *ps.image);
    if (!picture) return;
    if (!glow_) glow_ = std::make_unique<GlowLayer>(renderer_, int(kViewW), int(kViewH));
    for (size_t i = 0; i < ps.count; ++i) {
        ParticleQuad q;
        if (!particleQuad(cam, ps, ps.at(i), now, shake_, q)) continue;
        glow_->add(*picture, {q.left,
                              q.top,
                              q.width,
                              q.height,
                              {channel(q.r), channel(q.g), channel(q.b)},
                              channel(q.a)});
    }
}

void SceneRenderer::drawPrints(Engine::Impl& e) {
    for (const Print& p : e.prints) {
        // Empty or fully transparent text is skipped before texture() is called, so it does not
        // cause its atlas to be decoded.
        if (!p.font || !p.font->atlas || p.quads.empty()) continue;
        Uint8 alpha = channel(p.view.a);
        if (alpha == 0) continue;
        SDL_Texture* t = texture(e, *p.font->atlas, true);
        if (!t) continue;
        SDL_SetTextureColorMod(t, channel(p.view.r), channel(p.view.g), channel(p.view.b));
        SDL_SetTextureAlphaMod(t, alpha);
        for (const GlyphQuad& q : p.quads) {
            // The quads are already in view pixels, so the shake is added without scaling.
            const SDL_FRect dst{q.dst.x + shake_.x, q.dst.y + shake_.y, q.dst.w, q.dst.h};
            SDL_RenderCopyF(renderer_, t, &q.src, &dst);
        }
    }
}

} // namespace engine
