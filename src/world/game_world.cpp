// The world's operations as a whole: made once, reset for a new game, cleared between
// levels, shown, hidden, and its moving sprites raised behind a dialog and lowered again.
#include "world/game.h"

#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/hud.h"
#include "world/image_cache.h"
#include "world/world.h"

namespace {

// Every sprite that moves during play, in the order they are raised and lowered.
template <class F> void ForEachMovingSprite(TGame& G, F f) {
    THero& H = *G.Hero;
    H.ForEachMissile([&](TMissile& m) { f(m.MissileSprite); });
    f(H.SplashABESprite);
    f(H.SplashCSprite);
    for (Handle s : {H.BSprite, H.WSprite, H.SSprite, H.BShSprite, H.ShSprite, H.LieSprite,
                     H.SitSprite, H.DieSprite, H.ArmorSprite})
        f(s);
}

} // namespace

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
    CreateHudTextures(P);
}

void TGame::RenewHero() {
    if (!Hero) return;
    THero& H = *Hero;
    H.ForEachMissile([](TMissile& m) { iSpriteDestroy(m.MissileSprite); });
    for (Handle s : {H.BSprite, H.WSprite, H.SSprite, H.BShSprite, H.ShSprite, H.LieSprite,
                     H.SitSprite, H.DieSprite, H.ArmorSprite, H.SplashABESprite, H.SplashCSprite})
        iSpriteDestroy(s);
    Hero = std::make_unique<THero>(P);
    Hero->BuildHero();
}

void TGame::NewGame() {
    LevelsBuilt = Reloads = 0;
    ClearLevel();
    if (Hero) Hero->StartAfresh();
    DestroyEnergySprite(P);
    DestroyLivesSprite(P);
    LastLifeLost = 0;
    SetLives(3);
    SetEnergy(5);
    SetLevel(0);
    SetScore(0);
}

void TGame::ClearLevel() {
    if (!Hero) return; // no world yet: nothing was ever built
    P.Events.Add({Event::LevelClearing});
    HideGameSprites();

    Buildings.clear();
    Wagons.clear();
    Props.clear();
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
    H.Retexture({HeroLayer::Die}, [&] { H.DieFrame = 1; });
    H.Lying = H.Falling = H.Walking = H.Rising = H.Crawling = H.Dying = 0;
    // The next attempt begins standing still, whatever the hero was doing as this one ended.
    H.ResetMotion();
    // Shots still in flight belong to the old level.
    H.FreeMissiles();
    // Again at the end: standing up showed the on-foot layers.
    HideGameSprites();

    P.Events.Add({Event::LevelCleared});
}

void TGame::ShowGameSprites() {
    if (Hero->OnFoot()) Hero->ShowOnFoot();
    for (Handle s : {PanelSprite, EnergySprite, WeaponSignSprite(), ChargeSprite(), LivesSprite()})
        iSpriteShow(s);
}

void TGame::HideGameSprites() {
    if (!Hero) return; // no world yet: there is nothing on screen to hide
    THero& H = *Hero;
    H.ForEachMissile([](TMissile& m) { iSpriteHide(m.MissileSprite); });
    iSpriteHide(H.SplashABESprite);
    iSpriteHide(H.SplashCSprite);
    for (Handle s : {H.BSprite, H.WSprite, H.SSprite, H.BShSprite, H.ShSprite, H.LieSprite,
                     H.SitSprite, H.DieSprite, H.ArmorSprite})
        iSpriteHide(s);
    for (Handle s : {PanelSprite, EnergySprite, WeaponSignSprite(), ChargeSprite(), LivesSprite()})
        iSpriteHide(s);
}

void TGame::RaiseMovingSprites() {
    if (Hero) ForEachMovingSprite(*this, [](Handle s) { iSpritePrioritySet(s, 2); });
}

void TGame::LowerMovingSprites() {
    if (Hero) ForEachMovingSprite(*this, [](Handle s) { iSpritePrioritySet(s, 0); });
}
