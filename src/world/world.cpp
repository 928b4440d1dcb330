#include "world/world.h"

#include "world/hero/hero.h"

World::World(const WorldConfig& config)
    : saveRoot_(config.saveRoot), files_(config.files), nextGameSeed_(config.seed),
      Rng(config.seed, config.draws), Game(*this) {
    Game.GameSeed = config.seed;
}

uint32_t World::TakeGameSeed() {
    const uint32_t seed = nextGameSeed_;
    // The next one as a new seed for the generator would give it: the games do not repeat.
    nextGameSeed_ = std::mt19937(seed)();
    return seed;
}

World::~World() = default;

std::filesystem::path World::SavePath(const std::string& relative) const {
    return saveRoot_ / relative;
}
