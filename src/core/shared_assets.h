// Engine objects shared by the whole program, made at every engine start.
#pragma once

#include "engine/types.h"

#include <array>
#include <vector>

// A file read whole into memory (the sprite mesh, building and wagon pictures).
struct TMemFile {
    std::vector<unsigned char> Data;
    const void* data() const { return Data.empty() ? nullptr : Data.data(); }
    int Size() const { return static_cast<int>(Data.size()); }
};

struct SharedAssets {
    Handle MainCamera = 0;
    TVector3 CameraPos{0, 0, -10};
    TMemFile SpriteMeshData;
    Handle GameMusic = 0, MenuMusic = 0;
    Handle CityLoadingSprite = 0, TrainLoadingSprite = 0, LoadingBarSprite = 0;
    std::array<Handle, 11> LoadingBarTextures{}; // 1..10
    int LoadingBarStep = 0;                      // the texture the bar shows, 1..10
    Handle MenuBackgroundSprite = 0, GameOverSprite = 0;
    Handle MainFont = 0;
    Handle CursorSprite = 0;
    std::array<Handle, 16> CursorTextures{}; // 1..15
    int CursorFrame = 1;
    uint32_t CursorFrameTick = 0;
    Handle MenuChangeSound = 0, StepSound = 0, ShotGunSound = 0, ShotLaserSound = 0, FireSound = 0,
           RailwaySound = 0, HitSound = 0, HeroDieSound = 0;
};
