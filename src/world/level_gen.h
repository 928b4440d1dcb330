// Random levels. Each generator walks a cursor from a little left of the screen to x = 520
// and at each stop places one item (a building or a gap, a prop, a bonus, a wagon) whose
// size decides how far the cursor moves on; fires go on buildings and cars, a terrorist on
// or beside every prop and on every wagon. Nothing is stored: every level is new.
#pragma once

#include "engine/types.h"

class World;
class TFire;

// Every object of a level lies left of this x (a building or a wagon may reach past it).
constexpr long double LevelLength = 520;

// Fire sizes: the emitter's particle size at birth and at death. A negative first number
// of a pair asks for the default (1, 2) and (2, 4).
struct FireSizes {
    TVector2 first{-1, -1}, second{-1, -1};
};

TFire& AddWindowFire(World& P, long double x, long double y, FireSizes sizes = {});
TFire& AddRoundFire(World& P, long double x, long double y, FireSizes sizes = {});

// City levels: the row of buildings with their window fires; the street props with the fires
// of cars and trucks; one terrorist on or beside each prop (run after the props).
void GenerateBuildings(World& P);
void GenerateProps(World& P);
void GenerateTerrorists(World& P);
// City and train levels: the bonuses in the sky, hidden until the scroll brings them near.
void GenerateBonuses(World& P);
// Train levels: the wagons, the roof boxes and one terrorist on each wagon.
void GenerateTrain(World& P);
