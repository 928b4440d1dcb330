/*
 * Draws the bound engine's scene into a memory surface through SDL's software renderer. The
 * constructor builds surface, renderer and scene in turn and stops at the first failure, which
 * leaves the later ones null; draw() then returns false.
 */
#include "engine/offscreen.h"
#include "engine/render.h"

namespace engine {

struct OffscreenView::Parts {
    SurfacePtr surface;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;

    ~Parts() {
        // The scene goes before the renderer it was built on. The surface is a member, destroyed
        // after this body, so the renderer's target outlives the renderer.
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
    }
};

OffscreenView::OffscreenView() : parts_(std::make_unique<Parts>()) {
    parts_->surface.reset(
        SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!parts_->surface) return;
    setRenderHints();
    parts_->renderer = SDL_CreateSoftwareRenderer(parts_->surface.get());
    if (parts_->renderer) parts_->scene = std::make_unique<SceneRenderer>(parts_->renderer, true);
}

OffscreenView::~OffscreenView() = default;

bool OffscreenView::draw() {
    Engine::Impl* e = bound();
    if (!e || !parts_->scene) return false;
    parts_->scene->draw(*e);
    SDL_RenderPresent(parts_->renderer);
    return true;
}

bool OffscreenView::save(const std::filesystem::path& pngFile) const {
    return parts_->surface && savePng(parts_->surface.get(), pngFile.string());
}

SDL_Renderer* OffscreenView::renderer() const {
    return parts_->renderer;
}
SDL_Surface* OffscreenView::surface() const {
    return parts_->surface.get();
}

} // namespace engine
