/*
 * Reads a KWID font from memory: a header, then the glyph records, then the atlas with one byte of
 * coverage per pixel. Each part is checked before the next relies on it, and a failure returns an
 * empty font with a message.
 */
#include "engine/byte_reader.h"
#include "engine/readers.h"

namespace engine {
namespace {
constexpr uint32_t kMaxAtlasSide = 8192;
// Eight fields of four bytes each, as read in the glyph loop below.
constexpr size_t kGlyphRecordBytes = 32;
} // namespace

Parsed<FontData> parseWid(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!in.tag("KWID")) return {{}, "no KWID magic"};
    if (in.u32() != 1) return {{}, "unknown version"};
    FontData f;
    f.atlasWidth = in.u32();
    f.atlasHeight = in.u32();
    f.lineHeightPx = in.u32();
    f.capHeightPx = in.u32();
    f.baselinePx = in.u32();
    uint32_t count = in.u32();
    if (!in.ok()) return {{}, "short header"};
    if (f.atlasWidth == 0 || f.atlasHeight == 0 || f.atlasWidth > kMaxAtlasSide ||
        f.atlasHeight > kMaxAtlasSide)
        return {{}, "bad atlas size"};
    // Text layout divides by the capital height, so zero must not get through.
    if (f.capHeightPx == 0 || f.lineHeightPx == 0 || f.lineHeightPx > 4096 ||
        f.capHeightPx > f.lineHeightPx || f.baselinePx > f.lineHeightPx)
        return {{}, "bad line metrics"};
    uint64_t atlasBytes = uint64_t(f.atlasWidth) * f.atlasHeight;
    // Checked before the glyphs are allocated, so a false count cannot demand memory. Two glyphs
    // and a 16 x 16 atlas need exactly 64 + 256 = 320 bytes.
    if (uint64_t(count) * kGlyphRecordBytes + atlasBytes != in.remaining())
        return {{}, "glyph count or atlas does not match the file size"};

    f.glyphs.resize(count);
    for (auto& g : f.glyphs) {
        g.codepoint = in.u32();
        g.atlasX = in.i32();
        g.atlasY = in.i32();
        g.width = in.i32();
        g.height = in.i32();
        g.bearingX = in.i32();
        g.bearingY = in.i32();
        g.advance = in.i32();
        // The sums are widened to 64 bits so they cannot overflow. Empty glyphs pass.
        if (g.atlasX < 0 || g.atlasY < 0 || g.width < 0 || g.height < 0 ||
            int64_t(g.atlasX) + g.width > int64_t(f.atlasWidth) ||
            int64_t(g.atlasY) + g.height > int64_t(f.atlasHeight))
            return {{}, "glyph outside the atlas"};
        if (g.bearingX < -4096 || g.bearingX > 4096 || g.bearingY < -4096 || g.bearingY > 4096 ||
            g.advance < -4096 || g.advance > 4096)
            return {{}, "glyph metrics out of range"};
    }
    auto atlas = in.take(size_t(atlasBytes));
    if (!in.ok()) return {{}, "short atlas"};
    f.coverage.assign(atlas.begin(), atlas.end());
    return {std::move(f), {}};
}

} // namespace engine
