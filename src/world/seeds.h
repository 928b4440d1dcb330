// Each level's build draws from the game's generator seeded from the game's seed and the
// levels built before it in this game, and each reading back of a saved game (a train
// level's bonuses are drawn anew) from the seed, the builds and the games read back so far:
// a replay, or a copy of the program that took the game over, draws the same.
#pragma once

#include <cstdint>

// A 64-bit mix of the numbers (splitmix64's finaliser), cut to a generator's seed.
constexpr uint32_t MixSeed(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

constexpr uint32_t LevelSeed(uint32_t gameSeed, uint32_t levelsBuilt) {
    return MixSeed(gameSeed, levelsBuilt);
}

constexpr uint32_t ReloadSeed(uint32_t gameSeed, uint32_t levelsBuilt, uint32_t reloads) {
    return MixSeed(MixSeed(gameSeed, levelsBuilt), 0x100000000ull + reloads);
}
