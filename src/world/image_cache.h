// Pictures used over and over (buildings, wagons) and the sprite mesh are read into memory
// once, and engine textures and sprites are made from the memory copy whenever needed.
#pragma once

#include "core/shared_assets.h"

#include <filesystem>
#include <string>

class World;

// Reads a whole file into target. When the file cannot be opened or read, target keeps what
// it held and false is returned.
bool LoadFileToMemory(TMemFile& target, const std::filesystem::path& file);
// The same for a path under the program's asset root ("data/sprite.x").
bool LoadAssetToMemory(World& P, TMemFile& target, const std::string& relative);

void LoadBuildingImages(World& P);
void LoadWagonImages(World& P);

// The texture of a building kind (1..8) or wagon kind (1..4), made from the cache on first
// use in a level and reused after that.
Handle BuildingTexture(World& P, int kind);
Handle WagonTexture(World& P, int kind);

// Memory identifiers of the cached pictures and of the shared sprite mesh.
constexpr int BuildingTextureId(int kind) {
    return 1000000 + kind;
}
constexpr int WagonTextureId(int kind) {
    return 1000008 + kind;
}
constexpr int SceneryMeshId = 1000001;

// A sprite made from the cached mesh, seen through the main camera.
Handle MeshSprite(World& P, int id);

// The shared sound effects, each from its file.
void LoadSounds(World& P);

// What the world needs of every engine start before anything of it is made: the camera it
// is seen through, at its place, and the sprite mesh read into memory.
void PrepareWorld(World& P);
