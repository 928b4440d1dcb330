/*
 * Builds the world and its engine, and turns on the events DrawWorld reads.
 */
#include "view/stage.h"

namespace {

WorldConfig WithSaveRoot(const StageConfig& config) {
    WorldConfig world = config;
    // Done on a copy, before the World base is constructed from it.
    if (world.saveRoot.empty()) world.saveRoot = config.engine.assetRoot;
    return world;
}

} // namespace

Stage::Stage(const StageConfig& config)
    : World(WithSaveRoot(config)), engine(config.engine), binding_(engine),
      assetRoot_(config.engine.assetRoot) {
    Events.on = true;
}

Stage::~Stage() = default;

std::filesystem::path Stage::AssetPath(const std::string& relative) const {
    return assetRoot_ / relative;
}
