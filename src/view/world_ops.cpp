#include "view/world_ops.h"

#include "view/play_actions.h"
#include "view/stage.h"

void SetUpWorld(Stage& p) {
    p.Game.SetUpWorld();
    DrawWorld(p);
}

void NewGame(Stage& p) {
    p.Game.NewGame();
    DrawWorld(p);
}

void ClearLevel(Stage& p) {
    p.Game.ClearLevel();
    DrawWorld(p);
}

void ShowGameSprites(Stage& p) {
    DrawWorld(p);
    p.Game.ShowGameSprites();
}

void HideGameSprites(Stage& p) {
    DrawWorld(p);
    p.Game.HideGameSprites();
}

void RaiseMovingSprites(Stage& p) {
    DrawWorld(p);
    p.Game.RaiseMovingSprites();
}

void LowerMovingSprites(Stage& p) {
    DrawWorld(p);
    p.Game.LowerMovingSprites();
}

void StartLevel(Stage& p, const std::function<void()>& barStep) {
    DrawWorld(p);
    StartLevel(static_cast<World&>(p), barStep);
    DrawWorld(p);
}

WorldOutcome UpdateWorld(Stage& p) {
    const WorldOutcome outcome = UpdateWorld(p, p.engine.ticks(), HeldActions(p.Controls));
    DrawWorld(p);
    return outcome;
}

std::optional<SavedEntry> LoadGame(Stage& p, bool levelCleared) {
    DrawWorld(p);
    auto entry = LoadGame(static_cast<World&>(p), levelCleared);
    DrawWorld(p);
    return entry;
}
