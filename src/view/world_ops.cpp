#include "view/world_ops.h"

#include "view/play_actions.h"
#include "view/stage.h"

void SetUpWorld(Stage& p) {
    if (p.Game.WorldReady) return;
    p.Game.SetUpWorld();
    MakeHitSparks(p);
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
    ShowHitSparks(p);
}

void HideGameSprites(Stage& p) {
    DrawWorld(p);
    if (!p.Game.Hero) return; // no world yet: there is nothing on screen to hide
    p.Game.HideGameSprites();
    HideHitSparks(p);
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
    ShowHitSparks(p);
}

WorldOutcome UpdateWorld(Stage& p) {
    return UpdateWorld(p, p.engine.ticks(), HeldActions(p.Controls));
}

WorldOutcome UpdateWorld(Stage& p, uint32_t tick, uint8_t actions) {
    const WorldOutcome outcome = UpdateWorld(static_cast<World&>(p), tick, actions);
    DrawWorld(p);
    return outcome;
}

std::optional<SavedEntry> LoadGame(Stage& p, bool levelCleared) {
    DrawWorld(p);
    auto entry = LoadGame(static_cast<World&>(p), levelCleared);
    DrawWorld(p);
    return entry;
}

std::optional<SavedEntry> LoadGameFrom(Stage& p, const SaveFileSet& files, bool levelCleared) {
    DrawWorld(p);
    auto entry = LoadGameFrom(static_cast<World&>(p), files, levelCleared);
    DrawWorld(p);
    return entry;
}
