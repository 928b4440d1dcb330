#include "view/world_view.h"

#include "view/follow.h"
#include "view/stage.h"
#include "world/actors/bonus.h"
#include "world/actors/enemy.h"
#include "world/actors/props.h"

namespace {

void Apply(Stage& p, const WorldEvent& e) {
    if (ShowHeroEvent(p, e) || ShowEffect(p, e) || ShowBonusEvent(p, e) || ShowEnemyEvent(p, e))
        return;
    switch (e.what) {
    case Event::LevelClearing:
        HideScenery(p);
        HideProps(p);
        HideEnemies(p);
        HideBonuses(p);
        HideHero(p);
        HideHud(p);
        HideHitSparks(p);
        ClearSceneryTextures(p);
        break;
    case Event::LevelCleared:
        // Again at the end: standing up showed the standing parts.
        HideHero(p);
        HideHud(p);
        // The fires live in the particle space seen through the camera, which follows the
        // scroll: it starts again with the level.
        p.Assets.CameraPos = TVector3{0, 0, -10};
        iCameraLocationSet(p.Assets.MainCamera, p.Assets.CameraPos);
        break;
    case Event::LifeLost:
        iSpriteHide(p.View.Hud.LivesSprite);
        DestroyLivesSprite(p);
        break;
    case Event::LastLifeLost:
        ShowLastLifeLost(p);
        break;
    case Event::Scrolled:
        // 0.2 world units are 0.06875 particle units.
        p.Assets.CameraPos.x += 0.06875f;
        iCameraLocationSet(p.Assets.MainCamera, p.Assets.CameraPos);
        break;
    default:
        break;
    }
}

// Every object of the world has its look.
void FollowWorld(Stage& p, bool restored) {
    TGame& G = p.Game;
    WorldView& v = p.View;
    FollowedList buildings(
        v.Scenery.Buildings, G.Buildings,
        [&p](const TSceneryItem& b) { return MakeBuildingLook(p, b); }, DropSceneryLook);
    FollowedList wagons(
        v.Scenery.Wagons, G.Wagons, [&p](const TSceneryItem& w) { return MakeWagonLook(p, w); },
        DropSceneryLook);
    FollowedList props(
        v.Props.Props, G.Props,
        [&p](const std::unique_ptr<TFirstPlaneThing>& t) { return MakePropLook(p, *t); },
        DropPropLook);
    FollowedList enemies(
        v.Enemies, G.Enemies,
        [&p](const std::unique_ptr<TEnemy>& e) { return MakeEnemyLook(p, *e); }, DropEnemyLook);
    FollowedList bonuses(
        v.Bonuses, G.Bonuses,
        [&p, restored](const std::unique_ptr<TBonus>& b) { return MakeBonusLook(p, *b, restored); },
        DropBonusLook);
    FollowAll({&buildings, &wagons, &props, &enemies, &bonuses});
}

} // namespace

void DrawWorld(Stage& p, bool restored) {
    const std::vector<WorldEvent> events = p.Events.Take();
    // What happened before the level was last cleared happened to the old level's looks;
    // the objects made since get theirs after it.
    size_t cleared = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].what == Event::LevelCleared) cleared = i + 1;
    for (size_t i = 0; i < cleared; ++i) Apply(p, events[i]);
    FollowHero(p);
    FollowWorld(p, restored);
    for (size_t i = cleared; i < events.size(); ++i) Apply(p, events[i]);
    PlaceScenery(p);
    PlaceProps(p);
    PlaceEnemies(p);
    PlaceBonuses(p);
    PlaceHero(p);
    ShowHudValues(p);
}
