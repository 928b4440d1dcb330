// Light that adds up, as flames made of many faint particles do, summed on the CPU and added
// onto the picture in one copy. SDL's software renderer stretches, tints and adds each
// particle on its own, through a scratch surface every time; a busy level's fires cover the
// view many times over, and drawing them so took three times a frame's budget.
//
// Here each particle's picture is stretched with bilinear filtering straight into one sum per
// channel, in the steps SDL's additive blend takes: the texel tinted, its alpha scaled, the
// two multiplied, each rounded down to whole eight-bit steps. A faint texel of a faint
// particle so adds nothing, as on the screen, and only the parts of a particle bright enough
// to add a step are visited at all. Sums add in any order, and a sum past white shows white
// as adding one by one does, so the picture is that of adding the particles one by one.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// A picture's texels as the additive blend reads them.
struct GlowPicture {
    int width = 0, height = 0;
    // Texel values row by row, one plane for each different channel: in a white picture the
    // three colours share one, and in a premultiplied white one alpha too.
    std::vector<std::vector<Uint8>> planes;
    int colourPlane[3] = {0, 0, 0};
    int alphaPlane = 0;
    // For each row and each level 0..255: the first and the last texel whose alpha reaches
    // the level (first > last when none does).
    std::vector<std::array<int, 2>> reach;

    const std::array<int, 2>& reachOf(int row, int level) const {
        return reach[size_t(row) * 256 + size_t(level)];
    }
    // The least alpha texel value that can add a step under these modulations; 256: none.
    int faintestAdding(const Uint8 colour[3], Uint8 alpha) const;
};

// Empty (width 0) for a picture without pixels.
GlowPicture glowPicture(SDL_Surface* pixels);

// A picture stretched over a rectangle of the view, tinted and faded as SDL's colour and
// alpha modulation do.
struct GlowQuad {
    float left, top, width, height; // view pixels
    Uint8 colour[3];
    Uint8 alpha;
};

class GlowLayer {
  public:
    GlowLayer(SDL_Renderer* renderer, int width, int height);
    ~GlowLayer();
    GlowLayer(const GlowLayer&) = delete;
    GlowLayer& operator=(const GlowLayer&) = delete;

    void add(const GlowPicture& picture, const GlowQuad& quad);
    // Adds the light summed since the last call onto the renderer's picture, and starts over.
    void addOnto();

  private:
    // For each of `count` pixel centres from `first` on, in a span from `start` `length`
    // long, the two texels of `size` it falls between and how far it is from the first.
    struct Taps {
        std::vector<int> before, after;
        std::vector<uint16_t> weight; // sixteenths
        void find(int first, int count, float start, float length, int size);
    };
    struct Span {
        int from, to; // [from, to), in whole blocks
    };
    // The pixel columns of this particle that sample texels first..last of a row.
    Span columnsSampling(int first, int last, int padded) const;
    void stretchRow(const GlowPicture& picture, int plane, int row, Span span);
    void addLine(const GlowQuad& quad, const GlowPicture& picture, size_t r0, size_t r1,
                 uint16_t weight, Span span, uint16_t* const sums[3]);

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int width_, height_, stride_;
    std::vector<uint16_t> sums_[3]; // red, green, blue steps (saturating), stride_ a row
    SDL_Rect lit_{0, 0, 0, 0};      // every sum outside it is 0
    // Scratch of the particle being added: where its columns and rows sample the picture,
    // and the picture's rows stretched across its columns where bright enough to matter.
    Taps columns_, rows_;
    std::vector<int> fromColumn_, toColumn_; // per texel: the pixel columns sampling it
    std::vector<Span> rowSpans_;             // per picture row: its columns worth stretching
    bool planeUsed_[4] = {false, false, false, false};
    std::vector<uint16_t> stretched_[4]; // texel values in sixteenths
};

} // namespace engine
