#include "view/world_ops.h"

#include "view/play_actions.h"
#include "view/stage.h"
#include "world/hero/hero.h"

void SetUpWorld(Stage& p) {
    if (p.Game.WorldReady) return;
    // The tiles first: behind a dialog the hero's sprites, raised to the scenery's priority,
    // are drawn in front of them.
    MakeTileSprites(p);
    p.Game.SetUpWorld();
    FollowHero(p);
    LoadSceneryImages(p);
    CreateHudTextures(p);
    MakeHitSparks(p);
    DrawWorld(p);
}

void NewGame(Stage& p) {
    p.Game.NewGame();
    DestroyEnergySprite(p);
    DestroyLivesSprite(p);
    p.View.Hud.LastLifeLost = false;
    DrawWorld(p);
}

void ClearLevel(Stage& p) {
    p.Game.ClearLevel();
    DrawWorld(p);
}

void ShowGameSprites(Stage& p) {
    DrawWorld(p);
    ShowScenery(p);
    ShowProps(p);
    ShowEnemies(p);
    ShowHero(p);
    ShowHud(p);
    ShowHitSparks(p);
}

void HideGameSprites(Stage& p) {
    DrawWorld(p);
    if (!p.Game.Hero) return; // no world yet: there is nothing on screen to hide
    HideScenery(p);
    HideProps(p);
    HideEnemies(p);
    HideHero(p);
    HideHud(p);
    HideBonuses(p);
    HideHitSparks(p);
}

void RaiseMovingSprites(Stage& p) {
    DrawWorld(p);
    if (!p.Game.Hero) return;
    SetEnemyPriorities(p, 2);
    SetBonusPriorities(p, 2);
    SetHeroPriorities(p, 2);
}

void LowerMovingSprites(Stage& p) {
    DrawWorld(p);
    if (!p.Game.Hero) return;
    SetEnemyPriorities(p, 0);
    SetBonusPriorities(p, 0);
    SetHeroPriorities(p, 0);
}

namespace {

// What the level start shows after each of its steps: the loading bar moves on, a frame is
// drawn, a tile gets its picture, what a generator made gets its look.
void ShowLevelStep(Stage& p, LevelStep step, const std::function<void()>& barStep) {
    const bool train = p.Game.TrainLevel == 1;
    const int back = static_cast<int>(step) - static_cast<int>(LevelStep::Background1) + 1;
    const int front = static_cast<int>(step) - static_cast<int>(LevelStep::Foreground1) + 1;
    switch (step) {
    case LevelStep::Render:
        iRender();
        break;
    case LevelStep::BarStep:
        barStep();
        break;
    case LevelStep::Background1:
    case LevelStep::Background2:
    case LevelStep::Background3:
    case LevelStep::Background4:
        SetUpTileLook(p, train, false, back);
        break;
    case LevelStep::Foreground1:
    case LevelStep::Foreground2:
    case LevelStep::Foreground3:
    case LevelStep::Foreground4:
        SetUpTileLook(p, train, true, front);
        break;
    default:
        DrawWorld(p);
        break;
    }
}

// What a saved game read back shows as it is read: the hero made anew, then the tiles, a
// train level's bonuses as they were and the HUD, as the level start makes them.
void ShowRestored(Stage& p, RestoreStep step) {
    DrawWorld(p, true);
    if (step != RestoreStep::Hud) return;
    const bool train = p.Game.TrainLevel == 1;
    for (bool front : {false, true})
        for (int tile = 1; tile <= 4; ++tile) SetUpTileLook(p, train, front, tile);
    RecreateHud(p);
}

} // namespace

void StartLevel(Stage& p, const std::function<void()>& barStep) {
    // One time for the whole build, which may run outside a frame (a game kept on exit).
    engine::TickHold hold(p.engine);
    DrawWorld(p);
    iRender();
    StartLevel(static_cast<World&>(p), p.engine.ticks(),
               [&](LevelStep step) { ShowLevelStep(p, step, barStep); });
    DrawWorld(p);
    // The bar's last step comes with the HUD.
    RecreateHud(p, [&barStep] {
        barStep();
        iRender();
    });
    const SharedAssets& S = p.Assets;
    iSpriteHide(p.View.Hero.ArmorSprite);
    iSpriteHide(S.CityLoadingSprite);
    iSpriteHide(S.TrainLoadingSprite);
    iSpriteHide(S.LoadingBarSprite);
    // The loading screens and the menus' background wait out the level in the files they
    // came from: decoded again when next shown.
    const Handle waiting[] = {S.CityLoadingSprite, S.TrainLoadingSprite, S.LoadingBarSprite,
                              S.MenuBackgroundSprite};
    p.engine.letGoOfPictures(waiting);
    p.engine.letGoOfTextures(S.LoadingBarTextures);
    iScreenWipe(0, 0, 0);
    LowerMovingSprites(p);
    ShowGameSprites(p);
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
    // One time for the whole reading, which may run outside a frame (the program's start).
    engine::TickHold hold(p.engine);
    DrawWorld(p);
    auto entry = LoadGame(static_cast<World&>(p), levelCleared, p.engine.ticks(),
                          [&p](RestoreStep step) { ShowRestored(p, step); });
    DrawWorld(p, true);
    if (entry) ShowRestoredHero(p);
    return entry;
}

std::optional<SavedEntry> LoadGameFrom(Stage& p, const SaveFileSet& files, bool levelCleared) {
    engine::TickHold hold(p.engine);
    DrawWorld(p);
    auto entry = LoadGameFrom(static_cast<World&>(p), files, levelCleared, p.engine.ticks(),
                              [&p](RestoreStep step) { ShowRestored(p, step); });
    DrawWorld(p, true);
    if (entry) ShowRestoredHero(p);
    return entry;
}
