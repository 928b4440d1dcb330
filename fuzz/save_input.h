// What the saved-game fuzzers share: the smallest whole saved game, and the packing of a
// whole set into one input.
#pragma once

#include "world/save_bytes.h"
#include "world/save_records.h"
#include "world/save_store.h"

#include <cstdint>
#include <span>
#include <vector>

// One record each of the counters, the tiles and the hero; no props, terrorists, buildings
// or wagons.
inline SaveFileSet SmallestSaveFiles() {
    auto one = [](const auto& record) {
        RecordWriter w;
        Write(w, record);
        return w.Bytes();
    };
    SaveFileSet files;
    files[kGameDat] = one(GameRecord{});
    TileRecord tile{};
    std::vector<uint8_t> tiles;
    for (int i = 0; i < 4; ++i) {
        auto b = one(tile);
        tiles.insert(tiles.end(), b.begin(), b.end());
    }
    files[kBackDat] = tiles;
    files[kFrontDat] = tiles;
    files[kPropDat] = std::vector<uint8_t>{};
    files[kEnemyDat] = std::vector<uint8_t>{};
    files[kHeroDat] = one(HeroRecord{});
    return files;
}

// A set in one input: for each file in order, a byte (0 absent, else present), a 32-bit
// little-endian length and that many bytes; lengths past the end take what is left.
inline std::vector<uint8_t> PackSaveFiles(const SaveFileSet& files) {
    std::vector<uint8_t> out;
    for (const auto& f : files) {
        out.push_back(f ? 1 : 0);
        const uint32_t n = f ? static_cast<uint32_t>(f->size()) : 0;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
        if (f) out.insert(out.end(), f->begin(), f->end());
    }
    return out;
}

inline SaveFileSet UnpackSaveFiles(std::span<const uint8_t> in) {
    SaveFileSet files;
    size_t at = 0;
    for (auto& f : files) {
        if (in.size() - at < 5) break;
        const bool present = in[at] != 0;
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= uint32_t(in[at + 1 + i]) << (8 * i);
        at += 5;
        const size_t take = std::min<size_t>(n, in.size() - at);
        if (present) f = std::vector<uint8_t>(in.begin() + at, in.begin() + at + take);
        at += take;
    }
    return files;
}
