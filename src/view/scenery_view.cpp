/*
 * Draws the scenery with engine sprites: fixed tile sprites for the two layers, and one sprite for
 * each building or wagon. The tile sprites and the pictures in memory must be made before a level
 * starts; SetUpTileLook then dresses one tile at a time, and the Make functions build looks whose
 * Serial ties them to world objects. Textures are created on first use and shared by kind, so
 * looks own their sprites but not their textures. Placing pairs looks with world objects by index,
 * which needs both lists in the same order.
 */
#include "view/scenery_view.h"

#include "core/asset_names.h"
#include "view/image_cache.h"
#include "view/stage.h"

const BuildingLook BuildingLooks[9] = {
    {},
    {{21.15f, 12.05f}, false},
    {{32.225f, 12.225f}, true},
    {{12.975f, 12.0f}, false},
    {{25.925f, 10.7f}, true},
    {{31.825f, 12.25f}, false},
    {{26.275f, 12.275f}, false},
    {{18.65f, 11.05f}, false},
    {{39.2f, 12.175f}, true},
};

const TVector2 WagonScales[5] = {{}, {17.5f, 5.0f}, {17.5f, 7.0f}, {20.0f, 7.0f}, {32.5f, 7.0f}};

namespace {

struct LayerLook {
    const char* pictures[4];
    bool swap; // the picture is toggled in rather than set
    TVector2 scale;
};

// [train][background, foreground]
const LayerLook Layers[2][2] = {
    {{{"data/BackgroundCity1.jpg", "data/BackgroundCity2.jpg", "data/BackgroundCity3.jpg",
       "data/BackgroundCity4.jpg"},
      true,
      {20, 10}},
     {{"data/ForegroundCity1.png", "data/ForegroundCity2.png", "data/ForegroundCity1.png",
       "data/ForegroundCity2.png"},
      false,
      {20, 5}}},
    {{{"data/BackgroundTrain1.png", "data/BackgroundTrain2.png", "data/BackgroundTrain3.png",
       "data/BackgroundTrain4.png"},
      true,
      {20, 11.5f}},
     {{"data/ForegroundTrain1.png", "data/ForegroundTrain2.png", "data/ForegroundTrain1.png",
       "data/ForegroundTrain2.png"},
      false,
      {20, 3.5f}}},
};

// A slot of 0 means the texture is not made yet. The slot is the caller's own, so the handle stays
// there for later calls until something sets it back to 0.
Handle CachedTexture(Handle& slot, const TMemFile& image, int id) {
    if (slot == 0) slot = iTextureCreateFromMemory(image.data(), image.Size(), id);
    return slot;
}

Handle MakeItemSprite(Stage& p, TVector2 scale, TVector2 pos, Handle texture) {
    const Handle s = MeshSprite(p, SceneryMeshId);
    iSpriteScaleSet(s, scale);
    iSpriteLocationSet(s, pos);
    iSpritePrioritySet(s, 2);
    iSpriteTextureSet(s, texture);
    iSpriteMipFilterModeSet(s, 2);
    iSpriteTextureModeSet(s, 3);
    return s;
}

// Visits the background tiles, then the foreground ones, handing f each look with the world tile
// of the same index.
template <class F> void ForEachTile(Stage& p, F f) {
    SceneryView& v = p.View.Scenery;
    for (size_t i = 0; i < 4; ++i) f(v.Back[i], p.Game.BackTiles[i]);
    for (size_t i = 0; i < 4; ++i) f(v.Front[i], p.Game.FrontTiles[i]);
}

} // namespace

void MakeTileSprites(Stage& p) {
    ForEachTile(p, [&p](TileLook& t, const TTileSprite&) {
        t.Sprite = iSpriteCreate("data/sprite.x", p.Assets.MainCamera);
        iSpritePrioritySet(t.Sprite, 2);
    });
}

void LoadSceneryImages(Stage& p) {
    SceneryView& v = p.View.Scenery;
    // Kinds count from 1, so entry 0 of each image array stays empty.
    for (int k = 1; k <= 8; ++k)
        LoadAssetToMemory(p, v.BuildingImages[k], NumberedName("data/Bld%d.png", k));
    for (int k = 1; k <= 4; ++k)
        LoadAssetToMemory(p, v.WagonImages[k], NumberedName("data/vagon%d.png", k));
}

void SetUpTileLook(Stage& p, bool train, bool foreground, int tile) {
    // Any other number is ignored, since tile - 1 indexes arrays of four.
    if (tile < 1 || tile > 4) return;
    // The flags serve as indices: a city foreground is Layers[0][1], and its tile 3 takes
    // pictures[2], which is ForegroundCity1.png again.
    const LayerLook& row = Layers[train][foreground];
    SceneryView& v = p.View.Scenery;
    TileLook& t = (foreground ? v.Front : v.Back)[tile - 1];
    const TTileSprite& placed = (foreground ? p.Game.FrontTiles : p.Game.BackTiles)[tile - 1];
    // The previous level's picture goes; a swapped-in one is swapped out first.
    if (t.Texture != 0) {
        // The row is the new level's, yet its swap flag also fits the old picture, because city
        // and train rows agree on it for the same layer.
        if (row.swap) iSpriteTextureSwap(t.Sprite, t.Texture);
        iTextureDestroy(t.Texture);
    }
    t.Texture = iTextureCreate(row.pictures[tile - 1]);
    if (row.swap)
        iSpriteTextureSwap(t.Sprite, t.Texture);
    else
        iSpriteTextureSet(t.Sprite, t.Texture);
    iSpriteScaleSet(t.Sprite, row.scale);
    iSpriteLocationSet(t.Sprite, placed.Pos);
    iSpritePrioritySet(t.Sprite, 2);
    iSpriteTextureModeSet(t.Sprite, 3);
}

// The kind is not checked here: it must be 1..8, with its image already loaded.
Handle BuildingTexture(Stage& p, int kind) {
    SceneryView& v = p.View.Scenery;
    return CachedTexture(v.BuildingTextures[kind], v.BuildingImages[kind], BuildingTextureId(kind));
}

Handle WagonTexture(Stage& p, int kind) {
    SceneryView& v = p.View.Scenery;
    return CachedTexture(v.WagonTextures[kind], v.WagonImages[kind], WagonTextureId(kind));
}

SceneryLook MakeBuildingLook(Stage& p, const TSceneryItem& b) {
    const BuildingLook& look = BuildingLooks[b.Kind];
    // The mip setting is engine-wide, so it must change before the texture is created and go back
    // to 1 before others are made. It matters only for the first building of its kind in a level;
    // later ones reuse the texture.
    if (look.mipZero) iTextureMipLevelsSet(0);
    const Handle texture = BuildingTexture(p, b.Kind);
    const SceneryLook made{b.Serial, MakeItemSprite(p, look.scale, b.Pos, texture)};
    iTextureMipLevelsSet(1);
    return made;
}

SceneryLook MakeWagonLook(Stage& p, const TSceneryItem& w) {
    const Handle texture = WagonTexture(p, w.Kind);
    return SceneryLook{w.Serial, MakeItemSprite(p, WagonScales[w.Kind], w.Pos, texture)};
}

// Only the sprite goes: the texture may still be worn by others of its kind.
void DropSceneryLook(SceneryLook& look) {
    iSpriteDestroy(look.Sprite);
}

void PlaceScenery(Stage& p) {
    ForEachTile(p, [](TileLook& t, const TTileSprite& placed) {
        iSpriteLocationSet(t.Sprite, placed.Pos);
    });
    SceneryView& v = p.View.Scenery;
    // The count comes from the looks, so the world's list must be at least as long. DrawWorld
    // matches the lists before it calls this.
    for (size_t i = 0; i < v.Buildings.size(); ++i)
        iSpriteLocationSet(v.Buildings[i].Sprite, p.Game.Buildings[i].Pos);
    for (size_t i = 0; i < v.Wagons.size(); ++i)
        iSpriteLocationSet(v.Wagons[i].Sprite, p.Game.Wagons[i].Pos);
}

void ShowScenery(Stage& p) {
    ForEachTile(p, [](TileLook& t, const TTileSprite&) { iSpriteShow(t.Sprite); });
    for (auto* list : {&p.View.Scenery.Buildings, &p.View.Scenery.Wagons})
        for (const SceneryLook& s : *list) iSpriteShow(s.Sprite);
}

void HideScenery(Stage& p) {
    ForEachTile(p, [](TileLook& t, const TTileSprite&) { iSpriteHide(t.Sprite); });
    for (auto* list : {&p.View.Scenery.Buildings, &p.View.Scenery.Wagons})
        for (const SceneryLook& s : *list) iSpriteHide(s.Sprite);
}

void ClearSceneryTextures(Stage& p) {
    for (Handle& t : p.View.Scenery.BuildingTextures) {
        // Old buildings may still have sprites at this point; the level clearing hides them first.
        // Zeroing the slot makes CachedTexture create the texture again in the next level.
        iTextureDestroy(t);
        t = 0;
    }
}
