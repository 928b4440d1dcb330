#include "world/scenery.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/image_cache.h"
#include "world/world.h"

#include <cmath>

const BuildingKind BuildingKinds[9] = {
    {},
    {{21.15f, 12.05f}, 34.4f, 17.2f, 2.4f, false},
    {{32.225f, 12.225f}, 52, 26, 2.16f, true},
    {{12.975f, 12.0f}, 22, 11, 2.43f, false},
    {{25.925f, 10.7f}, 43.2f, 21.6f, 3.44f, true},
    {{31.825f, 12.25f}, 52, 26, 2.3f, false},
    {{26.275f, 12.275f}, 44, 22, 2.3f, false},
    {{18.65f, 11.05f}, 32, 16, 3.2f, false},
    {{39.2f, 12.175f}, 64, 32, 2.7f, true},
};

const WagonKind WagonKinds[5] = {
    {},
    {{17.5f, 5.0f}, 24.8f, 12.4f, -8.3f, false, 0, 0, 0},
    {{17.5f, 7.0f}, 24.8f, 12.4f, -6.1f, true, 3.5L, 11.0L, 3.6L},
    {{20.0f, 7.0f}, 25.6f, 12.8f, -6.3f, true, 3.0L, 11.0L, 3.1L},
    {{32.5f, 7.0f}, 46, 23, -6.0f, true, 3.0L, 22.5L, 3.1L},
};

namespace {

struct LayerRow {
    const char* pictures[4];
    bool swap; // the picture is toggled in rather than set
    TVector2 scale;
    float y;
};

// [train][background, foreground]
const LayerRow Layers[2][2] = {
    {{{"data/BackgroundCity1.jpg", "data/BackgroundCity2.jpg", "data/BackgroundCity3.jpg",
       "data/BackgroundCity4.jpg"},
      true,
      {20, 10},
      3.0f},
     {{"data/ForegroundCity1.png", "data/ForegroundCity2.png", "data/ForegroundCity1.png",
       "data/ForegroundCity2.png"},
      false,
      {20, 5},
      -8.0f}},
    {{{"data/BackgroundTrain1.png", "data/BackgroundTrain2.png", "data/BackgroundTrain3.png",
       "data/BackgroundTrain4.png"},
      true,
      {20, 11.5f},
      2.8f},
     {{"data/ForegroundTrain1.png", "data/ForegroundTrain2.png", "data/ForegroundTrain1.png",
       "data/ForegroundTrain2.png"},
      false,
      {20, 3.5f},
      -9.2f}},
};

void SetUpTile(const LayerRow& row, TTileSprite& t, int i) {
    // The previous level's picture goes; a swapped-in one is swapped out first.
    if (t.Texture != 0) {
        if (row.swap) iSpriteTextureSwap(t.Sprite, t.Texture);
        iTextureDestroy(t.Texture);
    }
    t.Texture = iTextureCreate(row.pictures[i]);
    if (row.swap)
        iSpriteTextureSwap(t.Sprite, t.Texture);
    else
        iSpriteTextureSet(t.Sprite, t.Texture);
    iSpriteScaleSet(t.Sprite, row.scale);
    t.Pos = TVector2{32.0f * static_cast<float>(i), row.y};
    iSpriteLocationSet(t.Sprite, t.Pos);
    iSpritePrioritySet(t.Sprite, 2);
    iSpriteTextureModeSet(t.Sprite, 3);
}

void SetUpLayer(const LayerRow& row, std::array<TTileSprite, 4>& tiles) {
    for (int i = 0; i < 4; ++i) SetUpTile(row, tiles[i], i);
}

TSceneryItem& AddItem(World& P, std::vector<TSceneryItem>& list, uint8_t kind, TVector2 scale,
                      TVector2 pos, Handle texture) {
    TSceneryItem item;
    item.Kind = kind;
    item.Pos = pos;
    item.Sprite = MeshSprite(P, SceneryMeshId);
    iSpriteScaleSet(item.Sprite, scale);
    iSpriteLocationSet(item.Sprite, pos);
    iSpritePrioritySet(item.Sprite, 2);
    iSpriteTextureSet(item.Sprite, texture);
    iSpriteMipFilterModeSet(item.Sprite, 2);
    iSpriteTextureModeSet(item.Sprite, 3);
    list.push_back(item);
    return list.back();
}

float OnGrid(long double tenths) {
    return static_cast<float>(std::nearbyint(tenths / 10.0L * 10000.0L) / 10000.0L);
}

template <class F> void ForEachTile(TGame& G, F f) {
    for (auto& t : G.BackTiles) f(t, 1);
    for (auto& t : G.FrontTiles) f(t, 2);
}

} // namespace

void SetUpLayers(World& P, bool train) {
    SetUpLayer(Layers[train][0], P.Game.BackTiles);
    SetUpLayer(Layers[train][1], P.Game.FrontTiles);
}

void SetUpLayerTile(World& P, bool train, bool foreground, int tile) {
    if (tile < 1 || tile > 4) return;
    auto& tiles = foreground ? P.Game.FrontTiles : P.Game.BackTiles;
    SetUpTile(Layers[train][foreground], tiles[tile - 1], tile - 1);
}

TSceneryItem& AddBuilding(World& P, uint8_t kind, TVector2 pos) {
    const BuildingKind& k = BuildingKinds[kind];
    if (k.mipZero) iTextureMipLevelsSet(0);
    Handle texture = BuildingTexture(P, kind);
    TSceneryItem& item = AddItem(P, P.Game.Buildings, kind, k.scale, pos, texture);
    iTextureMipLevelsSet(1);
    return item;
}

TSceneryItem& AddWagon(World& P, uint8_t kind, TVector2 pos) {
    return AddItem(P, P.Game.Wagons, kind, WagonKinds[kind].scale, pos, WagonTexture(P, kind));
}

void StepTile(TTileSprite& tile, int n) {
    const long double i = std::nearbyint(10.0L * tile.Pos.x) - n;
    const long double j = std::nearbyint(10.0L * tile.Pos.y);
    tile.Pos = TVector2{OnGrid(i), OnGrid(j)};
    iSpriteLocationSet(tile.Sprite, tile.Pos);
}

void ScrollWorld(World& P) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    // Near the end of a level the world stands and the hero walks on.
    if (H.ScrollDistance > 4800) {
        H.X += 0.2L;
        H.PlaceLayers();
    } else {
        ForEachTile(G, [](TTileSprite& t, int n) { StepTile(t, n); });
        for (auto& b : G.Buildings) b.Pos.x -= 0.2f;
        for (auto& w : G.Wagons) w.Pos.x -= 0.2f;
        for (auto& p : G.Props) p->X -= 0.2L;
        for (auto& b : G.Bonuses) b->X -= 0.2L;
        for (auto& e : G.Enemies) {
            e->X -= 0.2L;
            if (e->Popup) e->Popup->X -= 0.2L;
        }
        P.Events.Add({Event::Scrolled});
    }
    H.ScrollDistance += 2;
}

void PlaceWorldSprites(World& P) {
    TGame& G = P.Game;
    if (G.TrainLevel == 1) ForEachTile(G, [](TTileSprite& t, int n) { StepTile(t, n); });
    ForEachTile(G, [](TTileSprite& t, int) { iSpriteLocationSet(t.Sprite, t.Pos); });
    for (auto& b : G.Buildings) iSpriteLocationSet(b.Sprite, b.Pos);
    for (auto& w : G.Wagons) iSpriteLocationSet(w.Sprite, w.Pos);
    for (auto& p : G.Props) p->Place();
    for (auto& e : G.Enemies) {
        iSpriteLocationSet(e->Sprite, TVector2{static_cast<float>(e->X), static_cast<float>(e->Y)});
        if (e->Popup)
            iSpriteLocationSet(e->Popup->Sprite, TVector2{static_cast<float>(e->Popup->X),
                                                          static_cast<float>(e->Popup->Y)});
    }
    for (auto& m : G.Hero->MissilesA)
        iSpriteLocationSet(m->MissileSprite, TVector2{static_cast<float>(m->MissileX),
                                                      static_cast<float>(m->MissileY)});
    for (auto& b : G.Bonuses)
        iSpriteLocationSet(b->Sprite, TVector2{static_cast<float>(b->X), static_cast<float>(b->Y)});
    ForEachTile(G, [](TTileSprite& t, int) {
        if (t.Pos.x < -32.0f) {
            t.Pos.x += 128.0f;
            iSpriteLocationSet(t.Sprite, t.Pos);
        }
    });
}
