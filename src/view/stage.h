// The world as the player sees and hears it: the rules' world, and what shows it (the
// engine, the shared engine objects, the settings and play keys, and the view's sprites,
// textures, particle systems and sounds), drawn from the world's state and from the events
// its steps write down.
#pragma once

#include "core/controls.h"
#include "core/settings.h"
#include "core/shared_assets.h"
#include "engine/context.h"
#include "view/world_view.h"
#include "world/world.h"

#include <filesystem>
#include <string>

struct StageConfig : WorldConfig {
    // Its assetRoot holds data/ and sound/ to read, and is the save root when none is given.
    engine::EngineConfig engine;
};

class Stage : public World {
  public:
    explicit Stage(const StageConfig& config);
    ~Stage();

    engine::Engine engine;

  private:
    engine::EngineBinding binding_;
    std::filesystem::path assetRoot_;

  public:
    SharedAssets Assets;
    TSettings Settings;
    // The play keys and loudness levels (data/controls.dat).
    TControls Controls = DefaultControls();
    WorldView View;

    // A path under the asset root ("data/sprite.x").
    std::filesystem::path AssetPath(const std::string& relative) const;
};
