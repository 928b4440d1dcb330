#include "view/world_view.h"

#include "view/stage.h"

namespace {

void Apply(Stage& p, const WorldEvent& e) {
    if (ShowEffect(p, e)) return;
    switch (e.what) {
    case Event::LevelClearing:
        HideScenery(p);
        HideProps(p);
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

void DrawWorld(Stage& p) {
    for (const WorldEvent& e : p.Events.Take()) Apply(p, e);
    FollowScenery(p);
    FollowProps(p);
    PlaceScenery(p);
    PlaceProps(p);
}
