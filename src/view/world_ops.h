// The world's operations as a whole, as the screens and the shell ask for them: the rules do
// their part and the view shows what became of the world.
#pragma once

#include "world/level.h"
#include "world/savegame.h"

#include <functional>
#include <optional>

class Stage;

// The world's long-lived objects, made once.
void SetUpWorld(Stage& p);
// A new game waits: the level cleared, the counters back at their start.
void NewGame(Stage& p);
void ClearLevel(Stage& p);
void ShowGameSprites(Stage& p);
void HideGameSprites(Stage& p);
// The moving sprites go behind a dialog over the world, and come forward again.
void RaiseMovingSprites(Stage& p);
void LowerMovingSprites(Stage& p);

// The level start behind the loading picture (see StartLevel in world/level.h), with the
// bar moved on by barStep.
void StartLevel(Stage& p, const std::function<void()>& barStep);
// A frame of play with the play actions held now, or at `tick` with `actions` (a replay).
WorldOutcome UpdateWorld(Stage& p);
WorldOutcome UpdateWorld(Stage& p, uint32_t tick, uint8_t actions);
// The saved game read back (see LoadGame in world/savegame.h) and shown.
std::optional<SavedEntry> LoadGame(Stage& p, bool levelCleared);
std::optional<SavedEntry> LoadGameFrom(Stage& p, const SaveFileSet& files, bool levelCleared);
