// Pure readers for the engine's own file formats: bytes in, a value or an error out.
// They never trust a count or a rectangle read from the file, so they can be fuzzed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

template <class T> struct Parsed {
    std::optional<T> value;
    std::string error; // why value is empty
};

// Text mesh: "KORVANTA-MESH 1", "vertices N", N lines "x y z u v", "triangles M",
// M lines "i j k".
struct MeshVertex {
    float x, y, z, u, v;
};
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool flipX = false, flipY = false; // texture mirrored relative to a plain quad
};
Parsed<MeshData> parseMesh(std::span<const uint8_t> bytes);

// Uncompressed 32-bit DDS with channel masks; pixels come out as 0xAARRGGBB.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};
Parsed<PixelImage> parseDds(std::span<const uint8_t> bytes);

// Glyph atlas font ("KWID", version 1), little-endian.
struct Glyph {
    uint32_t codepoint = 0;
    int32_t atlasX = 0, atlasY = 0, width = 0, height = 0;
    int32_t bearingX = 0, bearingY = 0, advance = 0;
};
struct FontData {
    uint32_t atlasWidth = 0, atlasHeight = 0;
    uint32_t lineHeightPx = 0, capHeightPx = 0, baselinePx = 0;
    std::vector<Glyph> glyphs;
    std::vector<uint8_t> coverage; // atlasWidth * atlasHeight
};
Parsed<FontData> parseWid(std::span<const uint8_t> bytes);

// Playing time of a PCM WAV or an Ogg Vorbis file; empty when it cannot be told.
std::optional<uint32_t> wavDurationMs(std::span<const uint8_t> bytes);
std::optional<uint32_t> oggDurationMs(std::span<const uint8_t> bytes);

} // namespace engine
