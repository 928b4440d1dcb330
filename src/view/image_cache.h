// Pictures used over and over (buildings, wagons) and the sprite mesh are read into memory
// once, and engine textures and sprites are made from the memory copy whenever needed.
#pragma once

#include "core/shared_assets.h"

#include <filesystem>
#include <string>

class Stage;

// Reads a whole file into target. When the file cannot be opened or read, target keeps what
// it held and false is returned.
bool LoadFileToMemory(TMemFile& target, const std::filesystem::path& file);
// The same for a path under the program's asset root ("data/sprite.x").
bool LoadAssetToMemory(Stage& P, TMemFile& target, const std::string& relative);

// A sprite made from the cached mesh, seen through the main camera.
Handle MeshSprite(Stage& P, int id);

// The shared sound effects, each from its file.
void LoadSounds(Stage& P);

// What the world needs of every engine start before anything of it is made: the camera it
// is seen through, at its place, and the sprite mesh read into memory.
void PrepareWorld(Stage& P);
