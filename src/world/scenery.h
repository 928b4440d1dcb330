// The scenery: two endless layers of four tiles (background and foreground strips) and,
// between them, a row of buildings (city levels) or wagons (train levels).
//
// Scrolling. While the hero walks on at its scroll line the world moves left under it, 0.2
// units per step: buildings, wagons, props, bonuses and terrorists by 0.2, the background
// tiles by 0.1 and the foreground tiles by 0.2, so the layers pass at different speeds. The
// tiles move on a 0.1 grid, re-rounded at every step, so thousands of steps never drift.
// On a train level the layers also move every frame by themselves. A tile that leaves the
// view on the left (x below -32) goes round to the right end of its strip (+128).
#pragma once

#include "world/game.h"
#include "world/hero/hero_control.h"

#include <cstdint>

class World;

struct BuildingKind {
    float width;  // how far the generator's cursor advances
    float centre; // the building's x relative to the cursor
    float y;
};

struct WagonKind {
    float width, centre, y;
    bool roof; // has a roof box to stand on
    long double roofHalfHeight, roofHalfWidth;
    long double terroristLift; // a roof terrorist's y above the wagon's: its half height + this
};

// Indexed by kind; entry 0 is unused.
extern const BuildingKind BuildingKinds[9];
extern const WagonKind WagonKinds[5];

// Level kind and the hero's ground line.
constexpr bool IsTrainLevel(int32_t level) {
    return level % 3 == 0 && level != 0;
}
constexpr long double GroundYOf(bool train) {
    return train ? -6.0L : -8.0L;
}

// The places of the eight tiles at a city or a train level's start.
void SetUpLayers(World& P, bool train);
// One tile (1..4) of the background or foreground layer, as SetUpLayers places it; the level
// start sets them up one by one between the steps of its loading bar.
void SetUpLayerTile(World& P, bool train, bool foreground, int tile);

// Adds a building or wagon of a kind at a place (its centre).
TSceneryItem& AddBuilding(World& P, uint8_t kind, TVector2 pos);
TSceneryItem& AddWagon(World& P, uint8_t kind, TVector2 pos);

// Moves a tile n tenths to the left on the 0.1 grid.
void StepTile(TTileSprite& tile, int n);

void ScrollWorld(World& P);

// What the hero's step asks of the level at the scroll line: one scroll step.
class LevelScroll final : public WorldScroll {
  public:
    explicit LevelScroll(World& P) : P_(P) {}
    void Scroll() override { ScrollWorld(P_); }

  private:
    World& P_;
};

// The end of every frame of play: on a train level the landscape passes by, and the tiles
// that left the view go round.
void MoveScenery(World& P);
