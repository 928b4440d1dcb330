// Printed text: laid out once when printed, as glyph quads in view pixels, and kept until
// iPrintsHide. Scale 1 makes a capital letter one world unit tall.
#include "engine/impl.h"

#include <algorithm>

namespace engine {
namespace {

constexpr float kPixelsPerUnit = 25.0f;

// UTF-8 where it is valid; any other byte stands for itself (Latin-1).
std::vector<uint32_t> codepoints(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t extra = c >= 0xf0 && c < 0xf5   ? 3
                       : c >= 0xe0 && c < 0xf0 ? 2
                       : c >= 0xc2 && c < 0xe0 ? 1
                                               : 0;
        if (extra && i + extra < text.size()) {
            uint32_t cp = c & (0x3fu >> extra);
            bool valid = true;
            for (size_t k = 1; k <= extra; ++k) {
                auto n = static_cast<unsigned char>(text[i + k]);
                valid = valid && (n & 0xc0) == 0x80;
                cp = cp << 6 | (n & 0x3fu);
            }
            if (valid) {
                out.push_back(cp);
                i += extra + 1;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

} // namespace

void Engine::Impl::addPrint(const std::string& text, TVector2 position, TVector2 scale,
                            float spacing, Handle fontHandle, bool centered) {
    Print p;
    p.view.text = text;
    p.view.position = position;
    p.view.scale = scale;
    p.view.spacing = spacing;
    p.view.r = printColor[0];
    p.view.g = printColor[1];
    p.view.b = printColor[2];
    p.view.a = printColor[3];
    p.view.centered = centered;
    if (auto it = fonts.find(fontHandle); it != fonts.end()) p.font = it->second;

    if (p.font && p.font->data) {
        const FontData& f = *p.font->data;
        const float ux = scale.x / float(f.capHeightPx); // world units per glyph pixel
        const float uy = scale.y / float(f.capHeightPx);
        const float gap = spacing * scale.x;
        const Glyph* space = p.font->glyph(' ');
        const float spaceAdvance = space ? float(space->advance) : float(f.capHeightPx) / 3;

        // Pen positions relative to the top-left of the text, y down in glyph pixels.
        struct Placed {
            const Glyph* g;
            float x;
            int line;
        };
        std::vector<Placed> placed;
        float pen = 0, widest = 0;
        int line = 0;
        for (uint32_t cp : codepoints(text)) {
            if (cp == '\n') {
                widest = std::max(widest, pen - (pen > 0 ? gap : 0));
                pen = 0;
                ++line;
                continue;
            }
            const Glyph* g = p.font->glyph(cp);
            if (g && g->width > 0 && g->height > 0) placed.push_back({g, pen, line});
            pen += (g ? float(g->advance) : spaceAdvance) * ux + gap;
        }
        widest = std::max(widest, pen - (pen > 0 ? gap : 0));

        float left = position.x, top = position.y;
        if (centered) {
            left -= widest / 2;
            top += (float(f.baselinePx) - float(f.capHeightPx) / 2 +
                    float(line) * float(f.lineHeightPx) / 2) *
                   uy;
        }
        p.quads.reserve(placed.size());
        for (const Placed& q : placed) {
            float x = left + q.x + float(q.g->bearingX) * ux;
            float y = top - (float(q.line) * float(f.lineHeightPx) + float(q.g->bearingY)) * uy;
            GlyphQuad quad;
            quad.src = {q.g->atlasX, q.g->atlasY, q.g->width, q.g->height};
            quad.dst = {(x + 16) * kPixelsPerUnit, (12 - y) * kPixelsPerUnit,
                        float(q.g->width) * ux * kPixelsPerUnit,
                        float(q.g->height) * uy * kPixelsPerUnit};
            p.quads.push_back(quad);
        }
    }
    prints.push_back(std::move(p));
}

} // namespace engine
