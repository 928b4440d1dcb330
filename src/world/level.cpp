#include "world/level.h"

#include "actors/bonuses.h"
#include "actors/enemy.h"
#include "core/engine_init.h"
#include "core/frame.h"
#include "core/program.h"
#include "hero/hero.h"
#include "hero/hero_control.h"
#include "world/hud.h"
#include "world/level_gen.h"
#include "world/scenery.h"

namespace {

using enum LevelStep;

// The bar moves from 1 to 9 while the level is made; its last step comes with the HUD.
constexpr LevelStep CitySteps[] = {
    Background1, BarStep,     Render,  Background2, Background3, BarStep,     Render,
    Background4, Foreground1, BarStep, Render,      Foreground2, Foreground3, BarStep,
    Render,      Foreground4, BarStep, Render,      Buildings,   BarStep,     Render,
    Props,       BarStep,     Render,  Terrorists,  BarStep,     Render,      Bonuses,
};

constexpr LevelStep TrainSteps[] = {
    Background1, BarStep, Render,  Background2, BarStep,     Render, Background3, BarStep, Render,
    Background4, BarStep, Render,  Foreground1, BarStep,     Render, Foreground2, BarStep, Render,
    Foreground3, Bonuses, BarStep, Render,      Foreground4, Train,  BarStep,     Render,
};

void NextBarStep(Program& P) {
    SetLoadingBarStep(P, P.Assets.LoadingBarStep + 1);
}

void RunStep(Program& P, LevelStep step, bool train) {
    switch (step) {
    case Render:
        iRender();
        break;
    case BarStep:
        NextBarStep(P);
        break;
    case Background1:
    case Background2:
    case Background3:
    case Background4:
        SetUpLayerTile(P, train, false, static_cast<int>(step) - static_cast<int>(Background1) + 1);
        break;
    case Foreground1:
    case Foreground2:
    case Foreground3:
    case Foreground4:
        SetUpLayerTile(P, train, true, static_cast<int>(step) - static_cast<int>(Foreground1) + 1);
        break;
    case Buildings:
        GenerateBuildings(P);
        break;
    case Props:
        GenerateProps(P);
        break;
    case Terrorists:
        GenerateTerrorists(P);
        break;
    case Bonuses:
        GenerateBonuses(P);
        break;
    case Train:
        GenerateTrain(P);
        break;
    }
}

// A bonus is made ahead of the play field and comes into play, flying, once it is near.
void ActivateOrUpdate(Program& P, TBonus& b) {
    if (b.Active) {
        UpdateBonus(P, b);
    } else if (b.X < BonusActivationX && !b.Taken) {
        b.Active = 1;
        b.Flying = 1;
        iSpriteLocationSet(b.Sprite, TVector2{static_cast<float>(b.X), static_cast<float>(b.Y)});
        iSpriteShow(b.Sprite);
    }
}

} // namespace

std::span<const LevelStep> LevelStartSteps(bool train) {
    if (train) return TrainSteps;
    return CitySteps;
}

void StartLevel(Program& P) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    SharedAssets& S = P.Assets;
    iRender();
    G.SetLevel(G.GetLevel() + 1);
    const bool train = IsTrainLevel(G.GetLevel());
    G.TrainLevel = train ? 1 : 0;
    H.GroundY = GroundYOf(train);
    for (LevelStep step : LevelStartSteps(train)) RunStep(P, step, train);
    H.SupportLift = 0;
    H.Y = H.GroundY;
    H.PlaceLayers();
    RecreateHud(P, [&P] {
        SetLoadingBarStep(P, 10);
        iRender();
    });
    G.SetArmor(0);
    iSpriteHide(H.ArmorSprite);
    iSpriteHide(S.CityLoadingSprite);
    iSpriteHide(S.TrainLoadingSprite);
    iSpriteHide(S.LoadingBarSprite);
    // The loading screens and the menus' background wait out the level in the files they
    // came from: decoded again when next shown.
    const Handle waiting[] = {S.CityLoadingSprite, S.TrainLoadingSprite, S.LoadingBarSprite,
                              S.MenuBackgroundSprite};
    P.engine.letGoOfPictures(waiting);
    P.engine.letGoOfTextures(S.LoadingBarTextures);
    iScreenWipe(0, 0, 0);
    G.LowerMovingSprites();
    G.ShowGameSprites();
}

void UpdateWorld(Program& P) {
    TGame& G = P.Game;
    UpdateHero(P);
    // The hero may have ended the level or a life: nothing of the old level runs on.
    if (P.GameState() != gsPlaying) return;
    // Nothing joins a list during play, so reading the length once is enough.
    const size_t enemies = G.Enemies.size();
    for (size_t i = 0; i < enemies; ++i) G.Enemies[i]->Update(0, 0);
    const size_t bonuses = G.Bonuses.size();
    for (size_t i = 0; i < bonuses; ++i) ActivateOrUpdate(P, *G.Bonuses[i]);
    PlaceWorldSprites(P);
}

void InstallLevels(Program& P) {
    P.World.StartLevel = [&P] { StartLevel(P); };
    P.World.UpdateWorld = [&P] { UpdateWorld(P); };
}

void StartGameAtLaunch(Program& P, int32_t firstLevel) {
    if (P.GameState() != gsMainMenu) return; // a restart brings back its own game
    // The menu's Start needs the engine's shared objects, which its first frame makes.
    P.engine.setCallbacks({[&P, firstLevel] {
                               EngineInit(P);
                               if (P.GameState() != gsMainMenu) return;
                               P.MainMenuObj.ChooseStart();
                               // The level start raises the number before it builds.
                               P.Game.SetLevel(firstLevel - 1);
                               if (IsTrainLevel(firstLevel)) {
                                   iSpriteHide(P.Assets.CityLoadingSprite);
                                   iSpriteShow(P.Assets.TrainLoadingSprite);
                               }
                           },
                           [&P] { EngineRun(P); }, [&P] { EngineExit(P); }});
}
