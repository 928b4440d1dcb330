// data/_font/Haettenschweiler.wid: printable ASCII rendered from the game's typeface into an
// 8-bit coverage atlas with the metrics the engine's text printer needs.

#include "registry.h"

#include <cmath>
#include <string>
#include <vector>

namespace assetgen {
namespace {

constexpr int kCapPx = 48;
constexpr int kAtlasW = 1024;
constexpr int kPad = 2;
constexpr double kTighten = 0.06; // of the cap height, off every advance

struct GlyphBox {
    uint32_t code;
    int x = 0, y = 0, w = 0, h = 0, bearingX = 0, bearingY = 0, advance = 0;
    double offX = 0, offY = 0; // where the pen goes inside the glyph's cell
};

Bytes buildFont(const Kit& kit) {
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(probe);
    kit.type.select(cr, kCapPx);
    // Glyph outlines are thickened by this stroke; the ink of a capital spans the cap height
    // when the outline's baseline sits half a stroke above the ink's.
    const double bold = Typeface::stroke(kCapPx);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // A print's position is the top of its capitals: texts are placed on their frames by
    // where the caps begin. Taller glyphs (brackets, slashes) reach a little above.
    int baseline = kCapPx;
    int lineHeight = int(std::ceil(fe.ascent)) + int(std::ceil(fe.descent));

    std::vector<GlyphBox> glyphs;
    int penX = 0, penY = 0, rowH = 0;
    for (uint32_t code = 32; code <= 126; ++code) {
        char s[2] = {char(code), 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, s, &e);
        GlyphBox g;
        g.code = code;
        // Set tight, as display faces are: the game adds its own spacing to every print.
        g.advance = int(std::lround(e.x_advance + bold - kTighten * kCapPx));
        if (e.width > 0 && e.height > 0) {
            // Ink box relative to the pen: the outline drawn half a stroke right and up, then
            // grown by half a stroke on every side.
            double inkL = e.x_bearing, inkT = e.y_bearing - bold;
            double inkR = e.x_bearing + e.width + bold, inkB = e.y_bearing + e.height;
            int left = int(std::floor(inkL)) - 1, top = int(std::floor(inkT)) - 1;
            g.w = int(std::ceil(inkR)) + 1 - left;
            g.h = int(std::ceil(inkB)) + 1 - top;
            g.bearingX = left;
            g.bearingY = baseline + top;
            g.offX = bold / 2 - left;
            g.offY = -bold / 2 - top;
            if (penX + g.w + kPad > kAtlasW) {
                penX = 0;
                penY += rowH + kPad;
                rowH = 0;
            }
            g.x = penX;
            g.y = penY;
            penX += g.w + kPad;
            rowH = std::max(rowH, g.h);
        }
        glyphs.push_back(g);
    }
    int atlasH = penY + rowH;
    cairo_destroy(cr);
    cairo_surface_destroy(probe);

    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_A8, kAtlasW, atlasH);
    cr = cairo_create(atlas);
    kit.type.select(cr, kCapPx);
    cairo_set_line_width(cr, bold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const GlyphBox& g : glyphs) {
        if (g.w == 0) continue;
        char s[2] = {char(g.code), 0};
        cairo_save(cr);
        cairo_rectangle(cr, g.x, g.y, g.w, g.h);
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, g.x + g.offX, g.y + g.offY);
        cairo_text_path(cr, s);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(atlas);

    ByteWriter out;
    out.tag("KWID");
    out.u32(1);
    out.u32(kAtlasW);
    out.u32(uint32_t(atlasH));
    out.u32(uint32_t(lineHeight));
    out.u32(kCapPx);
    out.u32(uint32_t(baseline));
    out.u32(uint32_t(glyphs.size()));
    for (const GlyphBox& g : glyphs) {
        out.u32(g.code);
        out.i32(g.x);
        out.i32(g.y);
        out.i32(g.w);
        out.i32(g.h);
        out.i32(g.bearingX);
        out.i32(g.bearingY);
        out.i32(g.advance);
    }
    const uint8_t* data = cairo_image_surface_get_data(atlas);
    int stride = cairo_image_surface_get_stride(atlas);
    for (int y = 0; y < atlasH; ++y) out.raw(data + size_t(y) * stride, kAtlasW);
    cairo_surface_destroy(atlas);
    return out.take();
}

} // namespace

void addFont(Registry& r) {
    r.bytes("data/_font/Haettenschweiler.wid", buildFont);
    r.bytes("data/sprite.x", [](const Kit&) { return spriteMesh(); });
}

} // namespace assetgen
