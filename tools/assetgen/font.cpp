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

struct GlyphBox {
    uint32_t code;
    int x = 0, y = 0, w = 0, h = 0, bearingX = 0, bearingY = 0, advance = 0;
    double offX = 0, offY = 0; // where the pen goes inside the glyph's cell
};

Bytes buildFont(const Kit& kit) {
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(probe);
    double size = kCapPx / kit.type.capRatio();
    cairo_set_font_face(cr, kit.type.face());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, opts);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    int baseline = int(std::ceil(fe.ascent));
    int lineHeight = baseline + int(std::ceil(fe.descent));

    std::vector<GlyphBox> glyphs;
    int penX = 0, penY = 0, rowH = 0;
    for (uint32_t code = 32; code <= 126; ++code) {
        char s[2] = {char(code), 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, s, &e);
        GlyphBox g;
        g.code = code;
        g.advance = int(std::lround(e.x_advance));
        if (e.width > 0 && e.height > 0) {
            int left = int(std::floor(e.x_bearing)) - 1, top = int(std::floor(e.y_bearing)) - 1;
            g.w = int(std::ceil(e.x_bearing + e.width)) + 1 - left;
            g.h = int(std::ceil(e.y_bearing + e.height)) + 1 - top;
            g.bearingX = left;
            g.bearingY = baseline + top;
            g.offX = -left;
            g.offY = -top;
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
    cairo_set_font_face(cr, kit.type.face());
    cairo_set_font_size(cr, size);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
    for (const GlyphBox& g : glyphs) {
        if (g.w == 0) continue;
        char s[2] = {char(g.code), 0};
        cairo_save(cr);
        cairo_rectangle(cr, g.x, g.y, g.w, g.h);
        cairo_clip(cr);
        cairo_move_to(cr, g.x + g.offX, g.y + g.offY);
        cairo_show_text(cr, s);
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
