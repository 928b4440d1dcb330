#include "world/level.h"

#include "world/actors/bonuses.h"
#include "world/actors/enemy.h"
#include "world/check_hash.h"
#include "world/game_origin.h"
#include "world/hero/hero.h"
#include "world/hero/hero_control.h"
#include "world/level_gen.h"
#include "world/scenery.h"
#include "world/seeds.h"
#include "world/world.h"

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

void RunStep(World& P, LevelStep step, bool train) {
    switch (step) {
    case Render:
    case BarStep:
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
void ActivateOrUpdate(World& P, TBonus& b) {
    if (b.Active) {
        UpdateBonus(P, b);
    } else if (b.X < BonusActivationX && !b.Taken) {
        ActivateBonus(P, b);
    }
}

// The level's end: its objects go, and the next one is built behind the caption.
WorldOutcome EndLevel(World& P) {
    P.Game.ClearLevel();
    return WorldOutcome::LevelDone;
}

// The dying animation ran out: the level once more with a life less, or the game's end.
WorldOutcome EndOfDeath(World& P) {
    TGame& G = P.Game;
    if (G.GetLives() <= 1) {
        P.Events.Add({Event::LastLifeLost});
        return WorldOutcome::GameOver;
    }
    // The level start counts the level up again, so the same level is played once more.
    G.SetLevel(G.GetLevel() - 1);
    G.SetEnergy(5);
    P.Events.Add({Event::LifeLost});
    G.SetLives(G.GetLives() - 1);
    G.ClearLevel();
    return WorldOutcome::LifeLost;
}

WorldOutcome PlayFrame(World& P) {
    TGame& G = P.Game;
    LevelScroll scroll(P);
    if (const WorldOutcome outcome = FollowHero(P, UpdateHero(P, scroll));
        outcome != WorldOutcome::Playing)
        return outcome;
    // Nothing joins a list during play, so reading the length once is enough.
    const size_t enemies = G.Enemies.size();
    for (size_t i = 0; i < enemies; ++i) G.Enemies[i]->Update(0, 0);
    const size_t bonuses = G.Bonuses.size();
    for (size_t i = 0; i < bonuses; ++i) ActivateOrUpdate(P, *G.Bonuses[i]);
    MoveScenery(P);
    return WorldOutcome::Playing;
}

} // namespace

std::span<const LevelStep> LevelStartSteps(bool train) {
    if (train) return TrainSteps;
    return CitySteps;
}

void BeginRun(World& P, uint32_t tick, const GameOrigin& origin) {
    TGame& G = P.Game;
    G.GameSeed = origin.origin == RunOrigin::None ? P.TakeGameSeed() : GameSeedOf(origin);
    G.LevelsBuilt = G.Reloads = 0;
    P.Run.Begin(KORVANTA_VERSION, G.GameSeed, G.GetLevel() + 1, tick, origin);
}

void StartLevel(World& P, uint32_t tick, const LevelShown& shown) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    P.Now = tick;
    P.Run.Build(tick);
    P.Rng.Seed(LevelSeed(G.GameSeed, G.LevelsBuilt++));
    G.SetLevel(G.GetLevel() + 1);
    const bool train = IsTrainLevel(G.GetLevel());
    G.TrainLevel = train ? 1 : 0;
    H.GroundY = GroundYOf(train);
    for (LevelStep step : LevelStartSteps(train)) {
        RunStep(P, step, train);
        if (shown) shown(step);
    }
    H.SupportLift = 0;
    H.Y = H.GroundY;
    H.PlaceLayers();
    // Each level begins with weapon A, no charge and no armor.
    G.SetWeapon(1);
    H.Charge = 0;
    G.SetArmor(0);
}

WorldOutcome FollowHero(World& P, HeroStep step) {
    switch (step) {
    case HeroStep::LevelEnd:
        return EndLevel(P);
    case HeroStep::DeathOver:
        return EndOfDeath(P);
    case HeroStep::Going:
        break;
    }
    return WorldOutcome::Playing;
}

WorldOutcome UpdateWorld(World& P, uint32_t tick, uint8_t actions) {
    P.Now = tick;
    P.Actions = actions;
    const bool hashDue = P.Run.Move(tick, actions);
    const WorldOutcome outcome = PlayFrame(P);
    if (hashDue) P.Run.Hash(WorldCheckHash(P));
    if (outcome == WorldOutcome::GameOver) P.Run.End(RunEnd::GameOver, P.Game.GetScore());
    return outcome;
}
