// The font file: every glyph of a font that parses lies inside its atlas.
#include "engine/readers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto font = engine::parseWid({data, size});
    if (!font.value) return 0;
    const auto& f = *font.value;
    if (f.coverage.size() != size_t(f.atlasWidth) * f.atlasHeight) std::abort();
    for (const auto& g : f.glyphs)
        if (g.atlasX < 0 || g.atlasY < 0 || g.width < 0 || g.height < 0 ||
            int64_t(g.atlasX) + g.width > int64_t(f.atlasWidth) ||
            int64_t(g.atlasY) + g.height > int64_t(f.atlasHeight))
            std::abort();
    return 0;
}
