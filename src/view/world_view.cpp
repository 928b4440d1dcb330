#include "view/world_view.h"

#include "view/stage.h"

namespace {

void Apply(Stage& p, const WorldEvent& e) {
    if (ShowEffect(p, e) || ShowBonusEvent(p, e)) return;
    switch (e.what) {
    case Event::LevelClearing:
        HideScenery(p);
        HideProps(p);
        HideBonuses(p);
        HideHitSparks(p);
        ClearSceneryTextures(p);
        break;
    case Event::LevelCleared:
        // The fires live in the particle space seen through the camera, which follows the
        // scroll: it starts again with the level.
        p.Assets.CameraPos = TVector3{0, 0, -10};
        iCameraLocationSet(p.Assets.MainCamera, p.Assets.CameraPos);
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

} // namespace

void DrawWorld(Stage& p, bool restored) {
    const std::vector<WorldEvent> events = p.Events.Take();
    // What happened before the level was last cleared happened to the old level's looks;
    // the objects made since get theirs after it.
    size_t cleared = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].what == Event::LevelCleared) cleared = i + 1;
    for (size_t i = 0; i < cleared; ++i) Apply(p, events[i]);
    FollowScenery(p);
    FollowProps(p);
    FollowBonuses(p, restored);
    for (size_t i = cleared; i < events.size(); ++i) Apply(p, events[i]);
    PlaceScenery(p);
    PlaceProps(p);
    PlaceBonuses(p);
}
