// The world's operations as a whole: made once, reset for a new game, cleared between
// levels.
#include "world/game.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/world.h"

void TGame::SetUpWorld() {
    // The world's long-lived objects are made once; a second call would only duplicate them.
    if (WorldReady) return;
    SetLevel(0);
    SetScore(0);
    SetEnergy(5);
    SetLives(3);
    Hero = std::make_unique<THero>(P);
    Hero->BuildHero();
    WorldReady = 1;
}

void TGame::RenewHero() {
    if (!Hero) return;
    Hero = std::make_unique<THero>(P);
    Hero->BuildHero();
}

void TGame::NewGame() {
    LevelsBuilt = Reloads = 0;
    ClearLevel();
    if (Hero) Hero->StartAfresh();
    SetLives(3);
    SetEnergy(5);
    SetLevel(0);
    SetScore(0);
}

void TGame::ClearLevel() {
    if (!Hero) return; // no world yet: nothing was ever built
    P.Events.Add({Event::LevelClearing});

    Buildings.clear();
    Wagons.clear();
    Props.clear();
    PropsByX.Moved();
    Enemies.clear();
    Bonuses.clear();

    THero& H = *Hero;
    H.ScrollDistance = 0;
    H.LineOffset = 0;
    H.X = 0;
    H.Y = -8;
    H.HalfHeight = 1.9L;
    H.HalfWidth = 1.5L;
    H.SetAim(1);
    if (H.Crawling) H.EndCrawl();
    if (H.Lying) H.StandUp();
    H.StartWalk(1);
    H.DieFrame = 1;
    H.Lying = H.Falling = H.Walking = H.Rising = H.Crawling = H.Dying = 0;
    // The next attempt begins standing still, whatever the hero was doing as this one ended.
    H.ResetMotion();
    // Shots still in flight belong to the old level.
    H.FreeMissiles();
    P.Events.Add({Event::LevelCleared});
}
