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

// Where each glyph of a text goes: pen positions from the top-left of the text, in world
// units across and lines down.
struct Placed {
    const Glyph* g;
    float x;
    int line;
};

struct Layout {
    std::vector<Placed> placed;
    float widest = 0; // the longest line, to its last character's own advance
    int lines = 0;    // line breaks
};

// A plain print adds a gap after each character; a centred one stretches advances.
Layout layOut(const Font& font, const std::string& text, TVector2 scale, float spacing,
              bool centered) {
    const FontData& f = *font.data;
    const float ux = scale.x / float(f.capHeightPx); // world units per glyph pixel
    const float gap = centered ? 0 : spacing * scale.x;
    const float stretch = centered ? spacing : 1;
    const Glyph* space = font.glyph(' ');
    const float spaceAdvance = space ? float(space->advance) : float(f.capHeightPx) / 3;
    Layout out;
    float pen = 0;
    // A line ends at its last character's own advance, without the gap or stretch after.
    float lineEnd = 0;
    for (uint32_t cp : codepoints(text)) {
        if (cp == '\n') {
            out.widest = std::max(out.widest, lineEnd);
            pen = lineEnd = 0;
            ++out.lines;
            continue;
        }
        const Glyph* g = font.glyph(cp);
        if (g && g->width > 0 && g->height > 0) out.placed.push_back({g, pen, out.lines});
        const float advance = (g ? float(g->advance) : spaceAdvance) * ux;
        lineEnd = pen + advance;
        pen += advance * stretch + gap;
    }
    out.widest = std::max(out.widest, lineEnd);
    return out;
}

} // namespace

float Engine::Impl::textWidth(const std::string& text, TVector2 scale, float spacing,
                              Handle fontHandle) {
    auto it = fonts.find(fontHandle);
    if (it == fonts.end() || !it->second || !it->second->data) return 0;
    return layOut(*it->second, text, scale, spacing, false).widest;
}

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
        const float ux = scale.x / float(f.capHeightPx);
        const float uy = scale.y / float(f.capHeightPx);
        const Layout layout = layOut(*p.font, text, scale, spacing, centered);

        float left = position.x, top = position.y;
        if (centered) {
            left = position.x / kPixelsPerUnit - layout.widest / 2;
            top = position.y / kPixelsPerUnit + (float(f.baselinePx) - float(f.capHeightPx) / 2 +
                                                 float(layout.lines) * float(f.lineHeightPx) / 2) *
                                                    uy;
        }
        p.quads.reserve(layout.placed.size());
        bool inked = false;
        for (const Placed& q : layout.placed) {
            float x = left + q.x + float(q.g->bearingX) * ux;
            float y = top - (float(q.line) * float(f.lineHeightPx) + float(q.g->bearingY)) * uy;
            float w = float(q.g->width) * ux, h = float(q.g->height) * uy;
            GlyphQuad quad;
            quad.src = {q.g->atlasX, q.g->atlasY, q.g->width, q.g->height};
            quad.dst = {(x + 16) * kPixelsPerUnit, (12 - y) * kPixelsPerUnit, w * kPixelsPerUnit,
                        h * kPixelsPerUnit};
            p.quads.push_back(quad);
            PrintView& v = p.view;
            v.left = inked ? std::min(v.left, x) : x;
            v.right = inked ? std::max(v.right, x + w) : x + w;
            v.top = inked ? std::max(v.top, y) : y;
            v.bottom = inked ? std::min(v.bottom, y - h) : y - h;
            inked = true;
        }
    }
    prints.push_back(std::move(p));
}

} // namespace engine
