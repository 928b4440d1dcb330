// Pictures for the simulation's tests: the scene drawn by the engine's software renderer at
// 800 x 600, or a generated picture read from its file, as ARGB pixels; boxes of the view in
// pixels from world units; and how two pictures differ.
#pragma once

#include "engine/context.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // ARGB, row by row

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The same picture turned over left to right.
    Picture Mirrored() const {
        Picture m = *this;
        for (int y = 0; y < height; ++y)
            std::reverse(m.pixels.begin() + long(y) * width,
                         m.pixels.begin() + long(y + 1) * width);
        return m;
    }
    bool operator==(const Picture&) const = default;
};

// A picture file as ARGB; empty (and a failure) when it cannot be read.
inline Picture ReadPicture(const std::filesystem::path& file) {
    Picture picture;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) {
        ADD_FAILURE() << "cannot read " << file;
        return picture;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    picture.width = s->w;
    picture.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            y * s->pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return picture;
}

// The engine's scene now, as a screenshot draws it. Kept in $KORVANTA_PICTURE_DIR under
// `name` when that is set, to look at by eye.
inline Picture Shoot(engine::Engine& engine, const std::string& name) {
    const char* kept = std::getenv("KORVANTA_PICTURE_DIR");
    const auto dir = kept ? std::filesystem::path(kept)
                          : std::filesystem::temp_directory_path() /
                                ("korvanta-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    EXPECT_TRUE(engine.screenshot(file)) << file;
    Picture picture = ReadPicture(file);
    if (!kept) std::filesystem::remove_all(dir);
    return picture;
}

// A box of the view in pixels, from a centre and half sizes in world units.
struct PixelBox {
    int x1, y1, x2, y2;
};
inline PixelBox BoxAround(long double x, long double y, long double halfWidth,
                          long double halfHeight) {
    auto px = [](long double wx) { return static_cast<int>((wx + 16) * 25); };
    auto py = [](long double wy) { return static_cast<int>((12 - wy) * 25); };
    return {px(x - halfWidth), py(y + halfHeight), px(x + halfWidth), py(y - halfHeight)};
}

// The share of the box's pixels that differ between two pictures.
inline double ShareChanged(const Picture& a, const Picture& b, PixelBox box) {
    int changed = 0, all = 0;
    for (int y = std::max(box.y1, 0); y < std::min(box.y2, a.height); ++y)
        for (int x = std::max(box.x1, 0); x < std::min(box.x2, a.width); ++x, ++all)
            if (a.At(x, y) != b.At(x, y)) ++changed;
    return all ? double(changed) / all : 0;
}
