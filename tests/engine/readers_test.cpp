/*
 * Feeds byte buffers straight to the engine's mesh, DDS, WID and sound-length readers, without an
 * engine, window or disk file. Well-formed input comes from the fixture builders and is checked
 * field by field. Damaged input is mostly a good buffer with one field altered or its end cut, and
 * must come back with no value. The byte offsets used here follow the order in which the builders
 * write their fields, so changing a builder's layout means changing these offsets too.
 */
#include "engine/readers.h"
#include "fixtures.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}
} // namespace

TEST(MeshReader, ReadsTheSpriteQuadAndItsBounds) {
    auto parsed = parseMesh(bytes(fixtures::quadMesh()));
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(parsed.value->vertices.size(), 4u);
    EXPECT_EQ(parsed.value->indices.size(), 6u);
    EXPECT_FLOAT_EQ(parsed.value->minX, -0.8f);
    EXPECT_FLOAT_EQ(parsed.value->maxX, 0.8f);
    EXPECT_FLOAT_EQ(parsed.value->minY, -0.8f);
    EXPECT_FLOAT_EQ(parsed.value->maxY, 0.8f);
    // In the quad u grows with x and v grows as y falls, which counts as unflipped on both axes.
    EXPECT_FALSE(parsed.value->flipX);
    EXPECT_FALSE(parsed.value->flipY);
}

TEST(MeshReader, RejectsDamagedFiles) {
    const std::string good = fixtures::quadMesh();
    // The last entry loses its final 8 characters, so the text ends at "0 1 " and even the first
    // triangle lacks its third index.
    const std::vector<std::string> bad = {
        "",
        "KORVANTA-MESH 2\nvertices 0\ntriangles 0\n",
        "KORVANTA-MESH 1\nvertices 0\ntriangles 0\n",
        "KORVANTA-MESH 1\nvertices 4000000000\n0 0 0 0 0\n",
        "KORVANTA-MESH 1\nvertices 1\n0 0 0 0 0\ntriangles 1\n0 0 1\n", // index past the end
        "KORVANTA-MESH 1\nvertices 1\n0 0 nan 0 0\ntriangles 0\n",
        "KORVANTA-MESH 1\nvertices 1\n0 0 0 0\ntriangles 0\n",
        "KORVANTA-MESH 1\nvertices -1\n",
        good.substr(0, good.size() - 8), // cut inside the triangles
    };
    for (const auto& text : bad) {
        auto parsed = parseMesh(bytes(text));
        EXPECT_FALSE(parsed.value) << text;
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(DdsReader, ReadsChannelsThroughTheMasks) {
    auto parsed = parseDds(fixtures::dds(3, 2, 0x80ff4010));
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(parsed.value->width, 3);
    EXPECT_EQ(parsed.value->height, 2);
    // Asserted, not just expected, because index 5 below would read past a shorter vector.
    ASSERT_EQ(parsed.value->argb.size(), 6u);
    EXPECT_EQ(parsed.value->argb[5], 0x80ff4010u);

    // Swapped red and blue masks move the channels.
    auto file = fixtures::dds(1, 1, 0xff112233);
    // The red mask sits at bytes 92 to 95 and the blue at 100 to 103. Once exchanged, the stored
    // bytes 33 22 11 ff give red 0x33 and blue 0x11.
    std::swap_ranges(file.begin() + 92, file.begin() + 96, file.begin() + 100);
    auto swapped = parseDds(file);
    ASSERT_TRUE(swapped.value);
    EXPECT_EQ(swapped.value->argb[0], 0xff332211u);
}

TEST(DdsReader, RejectsAnythingButUncompressed32Bit) {
    auto good = fixtures::dds(4, 4, 0xffffffff);
    // Each call patches its own copy of the good file, so a case fails for that one byte alone.
    // Byte 19 is the top byte of the width, turning 4 into 0x7f000004.
    auto withByte = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"magic", withByte(0, 'X')},
        {"header size", withByte(4, 100)},
        {"compressed", withByte(80, 0x04)},
        {"24 bits", withByte(88, 24)},
        {"huge width", withByte(19, 0x7f)},
        {"zero height", withByte(12, 0)},
        {"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
    };
    for (auto& c : cases) EXPECT_FALSE(parseDds(c.file).value) << c.what;
}

TEST(WidReader, ReadsMetricsAndGlyphs) {
    auto parsed =
        parseWid(fixtures::wid({{'A', 0, 0, 8, 10, 1, 1, 9}, {0x20ac, 8, 0, 8, 10, 0, 1, 9}}));
    ASSERT_TRUE(parsed.value) << parsed.error;
    const FontData& f = *parsed.value;
    EXPECT_EQ(f.capHeightPx, 10u);
    EXPECT_EQ(f.lineHeightPx, 12u);
    ASSERT_EQ(f.glyphs.size(), 2u);
    EXPECT_EQ(f.glyphs[1].codepoint, 0x20acu);
    EXPECT_EQ(f.glyphs[0].advance, 9);
    EXPECT_EQ(f.coverage.size(), 256u);
}

TEST(WidReader, RejectsCountsAndRectanglesThatDoNotFit) {
    auto good = fixtures::wid({{'A', 0, 0, 8, 10, 1, 1, 9}});
    // Overwrites one little-endian field in a copy. The header takes 32 bytes and each glyph 32
    // more, with x at 4 and width at 12 inside the glyph. A count of 0x08000000 times 32 is 2^32,
    // which wraps to 0 in 32-bit arithmetic; x 9 plus width 8 reaches 17 in a 16-wide atlas.
    auto with32 = [&](size_t at, uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"magic", with32(0, 0)},
        {"version", with32(4, 2)},
        {"glyph count too large", with32(28, 0x08000000)},
        {"glyph count one more", with32(28, 2)},
        {"atlas wider than the data", with32(8, 17)},
        {"zero cap height", with32(20, 0)},
        {"glyph past the atlas edge", with32(32 + 4, 9)},
        {"negative glyph width", with32(32 + 12, 0xffffffff)},
        {"glyph overflowing int", with32(32 + 4, 0x7fffffff)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"trailing bytes",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
    };
    for (auto& c : cases) EXPECT_FALSE(parseWid(c.file).value) << c.what;
}

TEST(SoundLength, ComesFromTheWavHeader) {
    EXPECT_EQ(wavDurationMs(fixtures::wav(250)), 250u);
    auto cut = fixtures::wav(250);
    // The header still announces 4000 bytes, but 1600 remain after its 44; at 16000 bytes a second
    // that is 100 ms.
    cut.resize(44 + 1600); // the data that is there: 100 ms
    EXPECT_EQ(wavDurationMs(cut), 100u);
    EXPECT_FALSE(wavDurationMs(std::vector<uint8_t>{'R', 'I', 'F', 'F'}));
    EXPECT_FALSE(oggDurationMs(fixtures::wav(10)));
}
