/*
 * Places the landscape's tiles, buildings and wagons and moves them past the hero. ScrollWorld
 * shifts the level's objects one step left or, late in the level, moves the hero instead;
 * MoveScenery then sends tiles that went off the left round to the right. ScrollWorld wraps no
 * tile itself, so MoveScenery has to run on city levels too.
 */
#include "world/scenery.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/world.h"

#include <cmath>

const BuildingKind BuildingKinds[9] = {
    {},
    {34.4f, 17.2f, 2.4f},
    {52, 26, 2.16f},
    {22, 11, 2.43f},
    {43.2f, 21.6f, 3.44f},
    {52, 26, 2.3f},
    {44, 22, 2.3f},
    {32, 16, 3.2f},
    {64, 32, 2.7f},
};

const WagonKind WagonKinds[5] = {
    {},
    {24.8f, 12.4f, -8.3f, false, 0, 0, 0},
    {24.8f, 12.4f, -6.1f, true, 3.5L, 11.0L, 3.6L},
    {25.6f, 12.8f, -6.3f, true, 3.0L, 11.0L, 3.1L},
    {46, 23, -6.0f, true, 3.0L, 22.5L, 3.1L},
};

namespace {

// The height of each layer's strip: [train][background, foreground].
constexpr float LayerY[2][2] = {{3.0f, -8.0f}, {2.8f, -9.2f}};

void SetUpTile(TTileSprite& t, float y, int i) {
    t.Pos = TVector2{32.0f * static_cast<float>(i), y};
}

// The reference points into the vector, so adding another item to the same list can leave it
// dangling.
TSceneryItem& AddItem(World& P, std::vector<TSceneryItem>& list, uint8_t kind, TVector2 pos) {
    TSceneryItem item;
    item.Serial = P.NewSerial();
    item.Kind = kind;
    item.Pos = pos;
    list.push_back(item);
    return list.back();
}

// Rounded to the nearest, ties to even, as the game's rounding mode has it: std::rint is
// nearbyint's value without keeping the floating-point flags untouched, which costs the
// library more than the rounding.
float OnGrid(long double tenths) {
    return static_cast<float>(std::rint(tenths / 10.0L * 10000.0L) / 10000.0L);
}

template <class F> void ForEachTile(TGame& G, F f) {
    for (auto& t : G.BackTiles) f(t, 1);
    for (auto& t : G.FrontTiles) f(t, 2);
}

} // namespace

void SetUpLayers(World& P, bool train) {
    for (int i = 0; i < 4; ++i) {
        SetUpTile(P.Game.BackTiles[i], LayerY[train][0], i);
        SetUpTile(P.Game.FrontTiles[i], LayerY[train][1], i);
    }
}

void SetUpLayerTile(World& P, bool train, bool foreground, int tile) {
    if (tile < 1 || tile > 4) return;
    auto& tiles = foreground ? P.Game.FrontTiles : P.Game.BackTiles;
    SetUpTile(tiles[tile - 1], LayerY[train][foreground], tile - 1);
}

TSceneryItem& AddBuilding(World& P, uint8_t kind, TVector2 pos) {
    return AddItem(P, P.Game.Buildings, kind, pos);
}

TSceneryItem& AddWagon(World& P, uint8_t kind, TVector2 pos) {
    return AddItem(P, P.Game.Wagons, kind, pos);
}

// Going back to whole tenths first drops the float error of the last step: x = 32 with n = 1 gives
// 320 - 1 = 319, stored as 31.9.
void StepTile(TTileSprite& tile, int n) {
    const long double i = std::rint(10.0L * tile.Pos.x) - n;
    const long double j = std::rint(10.0L * tile.Pos.y);
    tile.Pos = TVector2{OnGrid(i), OnGrid(j)};
}

// Needs a hero in place. ScrollDistance grows by 2 for each 0.2 units moved, so 4800 stands for
// 480 units; a call that finds exactly 4800 still scrolls.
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
        // Comes after the loop that moves the props, so that lookups by x don't go by their old
        // places.
        G.PropsByX.Moved();
        for (auto& b : G.Bonuses) b->X -= 0.2L;
        for (auto& e : G.Enemies) {
            e->X -= 0.2L;
            if (e->Popup) e->Popup->X -= 0.2L;
        }
        P.Events.Add({Event::Scrolled});
    }
    H.ScrollDistance += 2;
}

void MoveScenery(World& P) {
    TGame& G = P.Game;
    if (G.TrainLevel == 1) ForEachTile(G, [](TTileSprite& t, int n) { StepTile(t, n); });
    // Four tiles of 32 span 128, so one at -32.1 goes to 95.9, exactly 32 beyond its neighbour at
    // 63.9.
    ForEachTile(G, [](TTileSprite& t, int) {
        if (t.Pos.x < -32.0f) t.Pos.x += 128.0f;
    });
}
