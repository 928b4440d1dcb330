#include "world/actors/popups.h"

#include "world/actors/effects.h"
#include "world/actors/falling.h"
#include "world/actors/place.h"
#include "world/image_cache.h"
#include "world/world.h"

namespace {
constexpr int PopupMeshId = 1000041;
constexpr int FlySlot = 0, DownSlot = 1; // the "100" pictures among the game's pop-up textures
} // namespace

TScore100::~TScore100() {
    iSpriteDestroy(Sprite);
}

void TScore100::Build() {
    Sprite = MeshSprite(P, PopupMeshId);
    iSpriteScaleSet(Sprite, TVector2{3.375f, 2.025f});
    FlyTexture = P.Game.PopupTexture(FlySlot);
    DownTexture = P.Game.PopupTexture(DownSlot);
    iSpriteTextureSet(Sprite, FlyTexture);
    Active = Falling = Rising = Collectable = 0;
    Alpha = 1.0L;
    X = Y = 0;
    HalfWidth = 1.0L;
    HalfHeight = 0.5L;
    BonusHitSound = iSoundCreate("sound/bonus_hit.wav", 0);
    TakeSound = iSoundCreate("sound/Score_take.wav", 0);
}

void TScore100::Update(int32_t, int32_t) {
    if (Rising) {
        Y += 0.1L;
        MoveTo(Sprite, X, Y);
        Alpha -= 0.005L;
        if (Alpha <= 0) Alpha = 0;
        iSpriteColorSet(Sprite, 1, 1, 1, static_cast<float>(Alpha));
        if (Y > 15) {
            // Gone for good: it can no longer be shot or collected.
            Active = 0;
            iSpriteHide(Sprite);
        }
    }
    if (Falling) FallStep(P, X, Y, HalfWidth, HalfHeight);
}

void TScore100::Spawn() {
    Rising = 0;
    Falling = 1;
    Collectable = 1;
    iSpriteColorSet(Sprite, 1, 1, 1, 1);
    iSpriteTextureSet(Sprite, DownTexture);
    PlayEffect(P, BonusHitSound);
}

void ReleasePopup(TScore& popup, long double x, long double y) {
    popup.Active = 1;
    popup.Rising = 1;
    popup.X = x;
    popup.Y = y;
    MoveTo(popup.Sprite, x, y);
    iSpriteShow(popup.Sprite);
}

void CollectPopup(World& P, TScore& popup) {
    iSpriteHide(popup.Sprite);
    PlayEffect(P, popup.TakeSound);
    if (dynamic_cast<TScore100*>(&popup)) P.Game.SetScore(P.Game.GetScore() + 100);
    popup.Collectable = 0;
    popup.Active = 0;
}
