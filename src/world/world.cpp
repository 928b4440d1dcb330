#include "world/world.h"

#include "world/hero/hero.h"

World::World(const WorldConfig& config)
    : engine(config.engine), binding_(engine), assetRoot_(config.engine.assetRoot),
      saveRoot_(config.saveRoot.empty() ? config.engine.assetRoot : config.saveRoot),
      files_(config.files), Rng(config.seed, config.draws), Game(*this) {}

World::~World() = default;

std::filesystem::path World::AssetPath(const std::string& relative) const {
    return assetRoot_ / relative;
}

std::filesystem::path World::SavePath(const std::string& relative) const {
    return saveRoot_ / relative;
}
