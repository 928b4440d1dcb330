// Small asset files written by the tests themselves, in a fresh temporary folder.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fixtures {

inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline std::string quadMesh(float half = 0.8f) {
    auto h = std::to_string(half);
    return "KORVANTA-MESH 1\nvertices 4\n-" + h + " " + h + " 0 0 0\n" + h + " " + h + " 0 1 0\n" +
           h + " -" + h + " 0 1 1\n-" + h + " -" + h + " 0 0 1\ntriangles 2\n0 1 2\n0 2 3\n";
}

// A w x h DDS of one colour (0xAARRGGBB), stored as B, G, R, A bytes.
inline std::vector<uint8_t> dds(int w, int h, uint32_t argb) {
    std::vector<uint8_t> b{'D', 'D', 'S', ' '};
    put32(b, 124);
    put32(b, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8); // caps, height, width, pixel format, pitch
    put32(b, uint32_t(h));
    put32(b, uint32_t(w));
    put32(b, uint32_t(w) * 4);
    for (int i = 0; i < 2 + 11; ++i) put32(b, 0);
    put32(b, 32);
    put32(b, 0x41); // RGB | ALPHAPIXELS
    put32(b, 0);
    put32(b, 32);
    put32(b, 0x00ff0000);
    put32(b, 0x0000ff00);
    put32(b, 0x000000ff);
    put32(b, 0xff000000);
    for (int i = 0; i < 5; ++i) put32(b, 0);
    for (int i = 0; i < w * h; ++i) put32(b, argb);
    return b;
}

struct WidGlyph {
    uint32_t cp;
    int32_t x, y, w, h, bearingX, bearingY, advance;
};

// A font whose atlas is fully covered, so every glyph draws as a solid box.
inline std::vector<uint8_t> wid(const std::vector<WidGlyph>& glyphs, uint32_t atlasW = 16,
                                uint32_t atlasH = 16, uint32_t lineHeight = 12,
                                uint32_t capHeight = 10, uint32_t baseline = 11) {
    std::vector<uint8_t> b{'K', 'W', 'I', 'D'};
    for (uint32_t v :
         {1u, atlasW, atlasH, lineHeight, capHeight, baseline, uint32_t(glyphs.size())})
        put32(b, v);
    for (const auto& g : glyphs)
        for (int32_t v : {int32_t(g.cp), g.x, g.y, g.w, g.h, g.bearingX, g.bearingY, g.advance})
            put32(b, uint32_t(v));
    b.insert(b.end(), size_t(atlasW) * atlasH, 255);
    return b;
}

// PCM 16-bit mono at 8000 Hz lasting `ms`.
inline std::vector<uint8_t> wav(uint32_t ms) {
    uint32_t data = 8000 * 2 * ms / 1000;
    std::vector<uint8_t> b{'R', 'I', 'F', 'F'};
    put32(b, 36 + data);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    put32(b, 16);
    put32(b, 1 | 1 << 16); // PCM, mono
    put32(b, 8000);
    put32(b, 16000);
    put32(b, 2 | 16 << 16); // block align, bits
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    put32(b, data);
    b.resize(b.size() + data, 0);
    return b;
}

inline void write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void write(const std::filesystem::path& file, const std::string& text) {
    write(file, std::vector<uint8_t>(text.begin(), text.end()));
}

inline void png(const std::filesystem::path& file, int w, int h, uint32_t argb) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// The colour (0xRRGGBB) of one pixel of a PNG.
inline uint32_t pixel(const std::filesystem::path& file, int x, int y) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return 0xdeadbeef;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    uint32_t v = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff;
    SDL_FreeSurface(s);
    return v;
}

// A fresh folder removed at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("korvanta-engine-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace fixtures
