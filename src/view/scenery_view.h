// How the scenery looks: each layer's pictures and sizes, the pictures of the buildings and
// wagons (read into memory once; textures made from them on first use in a level), and a
// sprite for every tile, building and wagon, placed where the world says it stands.
#pragma once

#include "core/shared_assets.h"
#include "engine/engine.h"

#include <array>
#include <cstdint>
#include <vector>

class Stage;
struct TSceneryItem;

struct TileLook {
    Handle Sprite = 0;
    Handle Texture = 0; // the level's picture, released when the next level replaces it
};

struct SceneryLook {
    uint32_t Serial = 0;
    Handle Sprite = 0;
};

struct BuildingLook {
    TVector2 scale;
    bool mipZero; // drawn without mip levels
};

// Indexed by kind; entry 0 is unused.
extern const BuildingLook BuildingLooks[9];
extern const TVector2 WagonScales[5];

struct SceneryView {
    std::array<TileLook, 4> Back, Front;
    std::vector<SceneryLook> Buildings, Wagons;
    // Indexed by kind: entry 0 is unused. Building textures are made anew in each level,
    // wagon textures kept for the run.
    std::array<Handle, 9> BuildingTextures{};
    std::array<TMemFile, 9> BuildingImages;
    std::array<Handle, 5> WagonTextures{};
    std::array<TMemFile, 5> WagonImages;
};

// Memory identifiers of the cached pictures and of the scenery's sprite mesh.
constexpr int BuildingTextureId(int kind) {
    return 1000000 + kind;
}
constexpr int WagonTextureId(int kind) {
    return 1000008 + kind;
}
constexpr int SceneryMeshId = 1000001;

// Once, as the world is made: the eight tile sprites, and the pictures of the buildings and
// wagons read into memory.
void MakeTileSprites(Stage& p);
void LoadSceneryImages(Stage& p);
// The pictures and sizes of one tile (1..4) of a layer for a city or a train level.
void SetUpTileLook(Stage& p, bool train, bool foreground, int tile);
// The texture of a building kind (1..8) or wagon kind (1..4), made from the cache on first
// use and reused after that.
Handle BuildingTexture(Stage& p, int kind);
Handle WagonTexture(Stage& p, int kind);

// The sprite of a building or a wagon the world made, and its end.
SceneryLook MakeBuildingLook(Stage& p, const TSceneryItem& building);
SceneryLook MakeWagonLook(Stage& p, const TSceneryItem& wagon);
void DropSceneryLook(SceneryLook& look);
// Every tile, building and wagon where it stands.
void PlaceScenery(Stage& p);
void ShowScenery(Stage& p);
void HideScenery(Stage& p);
// The level is cleared: its building textures go.
void ClearSceneryTextures(Stage& p);
