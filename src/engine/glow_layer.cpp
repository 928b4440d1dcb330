#include "engine/glow_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace engine {
namespace {

// The pixel loops take this many pixels at once, one 16-bit lane each, in vector code on any
// machine with vector registers; the rows of the sums have room for a last block.
constexpr int kBlock = 8;
using Lanes = uint16_t __attribute__((vector_size(kBlock * sizeof(uint16_t))));

int wholeBlocks(int n) {
    return (n + kBlock - 1) / kBlock * kBlock;
}

Lanes load(const uint16_t* from) {
    Lanes v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void store(uint16_t* to, Lanes v) {
    std::memcpy(to, &v, sizeof v);
}

// x / 255 rounded down, for x up to 255 * 255, as SDL's blend divides its products.
Lanes over255(Lanes x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// a + b, white where it would pass the lanes' range.
Lanes addSaturating(Lanes a, Lanes b) {
    const Lanes sum = a + b;
    return sum | Lanes(sum < a);
}

Uint32 level(uint16_t steps) {
    return std::min<Uint32>(steps, 255);
}

bool empty(const auto& span) {
    return span.from >= span.to;
}

template <class Span> Span unite(Span a, Span b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    return {std::min(a.from, b.from), std::max(a.to, b.to)};
}

// What one texel of value t adds under colour c and alpha a, as SDL's additive blend adds it.
int added(int t, int c, int a) {
    return (t * c / 255) * (t * a / 255) / 255;
}

} // namespace

int GlowPicture::faintestAdding(const Uint8 colour[3], Uint8 alpha) const {
    // With its own colour planes a texel's colour may be full where its alpha is faint.
    const bool shared = colourPlane[0] == alphaPlane && colourPlane[1] == alphaPlane &&
                        colourPlane[2] == alphaPlane;
    const auto adds = [&](int t) {
        for (int c = 0; c < 3; ++c)
            if ((shared ? added(t, colour[c], alpha) : colour[c] * (t * alpha / 255) / 255) > 0)
                return true;
        return false;
    };
    if (!adds(255)) return 256;
    int low = 0, high = 255; // adds(high); what adds grows with the texel
    while (low < high) {
        const int mid = (low + high) / 2;
        if (adds(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

GlowPicture glowPicture(SDL_Surface* pixels) {
    GlowPicture g;
    if (!pixels || pixels->w <= 0 || pixels->h <= 0) return g;
    if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) return g;
    const int w = pixels->w, h = pixels->h, bytes = pixels->format->BytesPerPixel;
    const size_t n = size_t(w) * size_t(h);
    std::vector<Uint8> channels[4]; // red, green, blue, alpha
    for (auto& c : channels) c.resize(n);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch;
        for (int x = 0; x < w; ++x) {
            Uint32 v = 0;
            SDL_memcpy(&v, row + x * bytes, size_t(bytes));
            Uint8 c[4];
            SDL_GetRGBA(v, pixels->format, &c[0], &c[1], &c[2], &c[3]);
            for (int k = 0; k < 4; ++k) channels[k][size_t(y) * size_t(w) + size_t(x)] = c[k];
        }
    }
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
    g.width = w;
    g.height = h;
    int planeOf[4];
    for (int k = 0; k < 4; ++k) {
        auto same = std::find(g.planes.begin(), g.planes.end(), channels[k]);
        planeOf[k] = int(same - g.planes.begin());
        if (same == g.planes.end()) g.planes.push_back(std::move(channels[k]));
    }
    std::copy(planeOf, planeOf + 3, g.colourPlane);
    g.alphaPlane = planeOf[3];
    const Uint8* alpha = g.planes[size_t(g.alphaPlane)].data();
    g.reach.assign(size_t(h) * 256, {w, -1});
    for (int y = 0; y < h; ++y) {
        auto* reach = g.reach.data() + size_t(y) * 256;
        // Where each value first and last shows, then for each level those of the values
        // at or above it.
        for (int x = 0; x < w; ++x) {
            auto& r = reach[alpha[size_t(y) * size_t(w) + size_t(x)]];
            r[0] = std::min(r[0], x);
            r[1] = x;
        }
        for (int l = 254; l >= 0; --l) {
            reach[l][0] = std::min(reach[l][0], reach[l + 1][0]);
            reach[l][1] = std::max(reach[l][1], reach[l + 1][1]);
        }
    }
    return g;
}

GlowLayer::GlowLayer(SDL_Renderer* renderer, int width, int height)
    : renderer_(renderer), width_(width), height_(height), stride_(wholeBlocks(width) + kBlock) {
    for (auto& sum : sums_) sum.assign(size_t(stride_) * size_t(height_), 0);
}

GlowLayer::~GlowLayer() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void GlowLayer::Taps::find(int first, int count, float start, float length, int size) {
    before.resize(size_t(count));
    after.resize(size_t(count));
    weight.resize(size_t(count));
    const float scale = float(size) / length;
    for (int i = 0; i < count; ++i) {
        // Texel centres sit at half steps; beyond the outer ones the edge texel holds.
        const float at =
            std::clamp((float(first + i) + 0.5f - start) * scale - 0.5f, 0.0f, float(size - 1));
        const int b = std::min(int(at), size - 1);
        before[size_t(i)] = b;
        after[size_t(i)] = std::min(b + 1, size - 1);
        weight[size_t(i)] = uint16_t((at - float(b)) * 16 + 0.5f);
    }
}

GlowLayer::Span GlowLayer::columnsSampling(int first, int last, int padded) const {
    if (first > last) return {0, 0};
    // Columns sampling only texels outside first..last fall between two too faint to add.
    const int from = fromColumn_[size_t(first)], to = toColumn_[size_t(last)];
    if (from >= to) return {0, 0};
    return {from / kBlock * kBlock, std::min(padded, wholeBlocks(to))};
}

void GlowLayer::stretchRow(const GlowPicture& picture, int plane, int row, Span span) {
    const int firstRow = rows_.before.front();
    const int columns = int(columns_.before.size()), padded = wholeBlocks(columns);
    const Uint8* in = picture.planes[size_t(plane)].data() + size_t(row) * size_t(picture.width);
    uint16_t* out = stretched_[plane].data() + size_t(row - firstRow) * size_t(padded);
    const int* before = columns_.before.data();
    const int* after = columns_.after.data();
    const uint16_t* weight = columns_.weight.data();
    const int end = std::min(span.to, columns);
    for (int i = span.from; i < end; ++i)
        out[i] = uint16_t(in[before[i]] * (16 - weight[i]) + in[after[i]] * weight[i]);
    std::fill(out + end, out + span.to, 0); // the last block's columns past the quad
}

void GlowLayer::addLine(const GlowQuad& quad, const GlowPicture& picture, size_t r0, size_t r1,
                        uint16_t weight, Span span, uint16_t* const sums[3]) {
    const Lanes upper = Lanes{} + uint16_t(16 - weight), lower = Lanes{} + weight;
    const Lanes alphaMod = Lanes{} + uint16_t(quad.alpha);
    Lanes colourMod[3];
    for (int c = 0; c < 3; ++c) colourMod[c] = Lanes{} + uint16_t(quad.colour[c]);
    for (int i = span.from; i < span.to; i += kBlock) {
        // The texel under each pixel, rounded down: sixteenths times sixteenths.
        Lanes texel[4];
        for (int p = 0; p < int(picture.planes.size()); ++p)
            if (planeUsed_[p])
                texel[p] = (load(stretched_[p].data() + r0 + size_t(i)) * upper +
                            load(stretched_[p].data() + r1 + size_t(i)) * lower) >>
                           8;
        const Lanes alpha = over255(texel[picture.alphaPlane] * alphaMod);
        for (int c = 0; c < 3; ++c) {
            if (quad.colour[c] == 0) continue;
            const Lanes tinted = over255(texel[picture.colourPlane[c]] * colourMod[c]);
            store(sums[c] + i, addSaturating(load(sums[c] + i), over255(tinted * alpha)));
        }
    }
}

void GlowLayer::add(const GlowPicture& picture, const GlowQuad& quad) {
    if (picture.width <= 0) return;
    // At whole pixels, as SDL's software renderer places a copy, cutting the fractions off.
    if (!(std::fabs(quad.left) < 1e6f && std::fabs(quad.top) < 1e6f && quad.width < 1e6f &&
          quad.height < 1e6f))
        return;
    const int left = int(quad.left), top = int(quad.top);
    const int width = int(quad.width), height = int(quad.height);
    if (width <= 0 || height <= 0) return;
    const int faintest = picture.faintestAdding(quad.colour, quad.alpha);
    if (faintest > 255) return;
    const int x0 = std::max(0, left), x1 = std::min(width_, left + width);
    const int y0 = std::max(0, top), y1 = std::min(height_, top + height);
    if (x0 >= x1 || y0 >= y1) return;
    const int columns = x1 - x0, padded = wholeBlocks(columns), lines = y1 - y0;
    columns_.find(x0, columns, float(left), float(width), picture.width);
    rows_.find(y0, lines, float(top), float(height), picture.height);

    // Per texel, the first pixel column sampling it or one after, and the last before it or
    // itself, plus one.
    fromColumn_.assign(size_t(picture.width), columns);
    toColumn_.assign(size_t(picture.width), 0);
    for (int i = 0; i < columns; ++i) {
        for (int t : {columns_.before[size_t(i)], columns_.after[size_t(i)]}) {
            fromColumn_[size_t(t)] = std::min(fromColumn_[size_t(t)], i);
            toColumn_[size_t(t)] = i + 1;
        }
    }
    for (int t = picture.width - 2; t >= 0; --t)
        fromColumn_[size_t(t)] = std::min(fromColumn_[size_t(t)], fromColumn_[size_t(t) + 1]);
    for (int t = 1; t < picture.width; ++t)
        toColumn_[size_t(t)] = std::max(toColumn_[size_t(t)], toColumn_[size_t(t) - 1]);

    // The columns of each picture row bright enough to add, and the columns to stretch: a
    // line between two rows reads both over the columns of either.
    const int firstRow = rows_.before.front(), lastRow = rows_.after.back();
    const int rowCount = lastRow - firstRow + 1;
    rowSpans_.resize(size_t(rowCount));
    for (int j = firstRow; j <= lastRow; ++j) {
        const auto& r = picture.reachOf(j, faintest);
        rowSpans_[size_t(j - firstRow)] = columnsSampling(r[0], r[1], padded);
    }
    std::fill(planeUsed_, planeUsed_ + 4, false);
    planeUsed_[picture.alphaPlane] = true;
    for (int c = 0; c < 3; ++c) planeUsed_[picture.colourPlane[c]] |= quad.colour[c] > 0;
    for (int p = 0; p < int(picture.planes.size()); ++p) {
        if (!planeUsed_[p]) continue;
        stretched_[p].resize(size_t(rowCount) * size_t(padded));
        for (int j = 0; j < rowCount; ++j) {
            Span s = rowSpans_[size_t(j)];
            if (j > 0) s = unite(s, rowSpans_[size_t(j - 1)]);
            if (j + 1 < rowCount) s = unite(s, rowSpans_[size_t(j + 1)]);
            if (!empty(s)) stretchRow(picture, p, firstRow + j, s);
        }
    }

    Span litColumns{0, 0};
    int litFrom = lines, litTo = 0;
    for (int y = 0; y < lines; ++y) {
        const int j0 = rows_.before[size_t(y)] - firstRow, j1 = rows_.after[size_t(y)] - firstRow;
        const Span span = unite(rowSpans_[size_t(j0)], rowSpans_[size_t(j1)]);
        if (empty(span)) continue;
        const size_t row = size_t(y0 + y) * size_t(stride_) + size_t(x0);
        uint16_t* const sums[3] = {sums_[0].data() + row, sums_[1].data() + row,
                                   sums_[2].data() + row};
        addLine(quad, picture, size_t(j0) * size_t(padded), size_t(j1) * size_t(padded),
                rows_.weight[size_t(y)], span, sums);
        litColumns = unite(litColumns, span);
        litFrom = std::min(litFrom, y);
        litTo = y + 1;
    }
    if (litFrom >= litTo) return;
    const SDL_Rect lit{x0 + litColumns.from, y0 + litFrom,
                       std::min(litColumns.to, columns) - litColumns.from, litTo - litFrom};
    if (lit_.w <= 0)
        lit_ = lit;
    else
        SDL_UnionRect(&lit_, &lit, &lit_);
}

void GlowLayer::addOnto() {
    if (lit_.w <= 0) return;
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width_, height_);
        if (texture_) {
            // Opaque: an additive blend then adds the sums as they are.
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_ADD);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        }
    }
    void* pixels = nullptr;
    int pitch = 0;
    const bool locked = texture_ && SDL_LockTexture(texture_, &lit_, &pixels, &pitch) == 0;
    for (int y = 0; y < lit_.h; ++y) {
        const size_t at = size_t(lit_.y + y) * size_t(stride_) + size_t(lit_.x);
        uint16_t *r = sums_[0].data() + at, *g = sums_[1].data() + at, *b = sums_[2].data() + at;
        if (locked) {
            auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
            for (int x = 0; x < lit_.w; ++x)
                out[x] = 0xff000000u | level(r[x]) << 16 | level(g[x]) << 8 | level(b[x]);
        }
        std::fill(r, r + lit_.w, 0);
        std::fill(g, g + lit_.w, 0);
        std::fill(b, b + lit_.w, 0);
    }
    if (locked) {
        SDL_UnlockTexture(texture_);
        SDL_RenderCopy(renderer_, texture_, &lit_, &lit_);
    }
    lit_ = {0, 0, 0, 0};
}

} // namespace engine
