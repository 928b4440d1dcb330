#include "world/world.h"

#include "hero/hero.h"
#include "world/image_cache.h"

World::World(const WorldConfig& config)
    : engine(config.engine), binding_(engine), assetRoot_(config.engine.assetRoot),
      saveRoot_(config.saveRoot.empty() ? config.engine.assetRoot : config.saveRoot),
      files_(config.files), Rng(config.seed), Game(*this) {}

World::~World() = default;

std::filesystem::path World::AssetPath(const std::string& relative) const {
    return assetRoot_ / relative;
}

std::filesystem::path World::SavePath(const std::string& relative) const {
    return saveRoot_ / relative;
}

void PrepareWorld(World& w) {
    SharedAssets& s = w.Assets;
    s.MainCamera = iCameraCreate(0, 0, 1.0f, 1.0f);
    s.CameraPos = {0, 0, -10};
    iCameraLocationSet(s.MainCamera, s.CameraPos);
    iCameraFovSet(s.MainCamera, 45.0f);
    LoadAssetToMemory(w, s.SpriteMeshData, "data/sprite.x");
}
