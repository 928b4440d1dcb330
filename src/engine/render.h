// Draws the scene onto any SDL_Renderer: the window's, or a software one for pictures.
// Textures are converted once per renderer and kept in a table indexed by image slot.
#pragma once

#include "engine/glow_layer.h"
#include "engine/impl.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace engine {

class SceneRenderer {
  public:
    // A window's renderer lets a picture's pixels go once they are uploaded
    // (keepPixels false); a software one for pictures keeps them for its next picture.
    SceneRenderer(SDL_Renderer* renderer, bool keepPixels);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void draw(Engine::Impl& engine); // clears to the wipe colour, draws everything
    SDL_Texture* texture(Engine::Impl& engine, Image& image, bool linear);
    int uploads() const { return int(uploaded_.size()); } // textures held now

  private:
    void releaseUnused(); // the uploads of pictures nobody holds or the game let go of
    // The pictures this drawing shows for the first time, decoded together.
    void decodeNewPictures(Engine::Impl& engine);
    void drawSprites(Engine::Impl& engine);
    void drawSprite(Engine::Impl& engine, const Sprite& s, TVector2 at, uint32_t now);
    void drawParticles(Engine::Impl& engine);
    void drawGlow(Engine::Impl& engine, const Camera& camera, ParticleSystem& ps, uint32_t now);
    const GlowPicture* glowPictureOf(Engine::Impl& engine, Image& image);
    void drawPrints(Engine::Impl& engine);

    TVector2 shake_{}; // this drawing's view shake, in view pixels
    SDL_Renderer* renderer_;
    bool keepPixels_;
    std::vector<SDL_Texture*> textures_; // two per image slot: nearest, linear
    // On a software renderer additive particles add up on the CPU (see glow_layer.h).
    bool glowOnCpu_ = false;
    std::unique_ptr<GlowLayer> glow_;                        // made when first needed
    std::vector<std::unique_ptr<GlowPicture>> glowPictures_; // one per image slot
    struct Upload {
        size_t index; // into textures_, or glowPictures_ for a glow picture
        bool glow;
        std::weak_ptr<Image> image;
        int releases; // the image's count when uploaded: a later one lets the upload go
    };
    std::vector<Upload> uploaded_;
};

bool savePng(SDL_Surface* surface, const std::string& file);

// Sets the hints every renderer of ours wants; call before creating one.
void setRenderHints();

} // namespace engine
