/*
 * Keeps a picture, missile sprites, a pop-up and sounds for each enemy and brings them in line
 * with the world. State that lasts, such as position, frame and facing, is read from the enemies
 * by PlaceEnemies, while moments such as a shot or a death arrive through ShowEnemyEvent. Placing
 * pairs p.View.Enemies with p.Game.Enemies by index, and events find their look by serial number,
 * so both lists must be in the same order before anything is placed.
 */
#include "view/enemy_view.h"

#include "core/asset_names.h"
#include "view/effects.h"
#include "view/image_cache.h"
#include "view/stage.h"
#include "world/actors/popups.h"
#include "world/actors/terrorists.h"

namespace {

// Sprite scales by kind 1..7; entry 0 is unused.
constexpr float KindScales[8] = {0, 3.0f, 3.0f, 3.0f, 3.0f, 3.2f, 3.2f, 3.2f};
constexpr int FirstMissileMeshId = 1000030; // + kind
constexpr int PopupMeshId = 1000041;
constexpr int PopupFlySlot = 0, PopupDownSlot = 1; // among the game's pop-up textures
constexpr int kTerroristFlashMs = 150;

const TTerrorist* AsTerrorist(const TEnemy& e) {
    return dynamic_cast<const TTerrorist*>(&e);
}

void MoveTo(Handle sprite, long double x, long double y) {
    iSpriteLocationSet(sprite, TVector2{static_cast<float>(x), static_cast<float>(y)});
}

// A pop-up that is not a TScore100 gets a look with its serial and no sprite. The serial matters
// even then: without it Place would take the pop-up for a new one and rebuild the look on every
// call.
PopupLook MakePopupLook(Stage& p, const TScore& popup) {
    PopupLook look;
    look.Serial = popup.Serial;
    if (!dynamic_cast<const TScore100*>(&popup)) return look;
    look.Sprite = MeshSprite(p, PopupMeshId);
    iSpriteScaleSet(look.Sprite, TVector2{3.375f, 2.025f});
    look.Shown = p.View.Hud.PopupTexture(PopupFlySlot);
    iSpriteTextureSet(look.Sprite, look.Shown);
    look.BonusHitSound = iSoundCreate("sound/bonus_hit.wav", 0);
    look.TakeSound = iSoundCreate("sound/Score_take.wav", 0);
    return look;
}

// Clearing the look puts its serial back to 0, so FindPopup no longer finds the old pop-up through
// it.
void DropPopupLook(PopupLook& look) {
    iSpriteDestroy(look.Sprite);
    iSoundDestroy(look.BonusHitSound);
    iSoundDestroy(look.TakeSound);
    look = {};
}

// The picture of the terrorist's facing at its frame.
Handle PictureOf(const EnemyLook& look, const TEnemy& e) {
    // A frame outside 1..10 picks entry 0, which is never loaded, so the result is handle 0
    // instead of a read past the array.
    const int frame = e.Frame >= 1 && e.Frame <= 10 ? e.Frame : 0;
    return (e.FacingRight ? look.TexRight : look.TexLeft)[frame];
}

void Place(Stage& p, EnemyLook& look, const TEnemy& e) {
    if (look.Sprite) {
        const Handle shown = PictureOf(look, e);
        if (shown != look.Shown) {
            // The swap is called with the old picture and then with the new one, so look.Shown
            // must name the picture last swapped in.
            iSpriteTextureSwap(look.Sprite, look.Shown);
            iSpriteTextureSwap(look.Sprite, shown);
            look.Shown = shown;
        }
        MoveTo(look.Sprite, e.X, e.Y);
    }
    // Sprite i belongs to missile i. Free missiles are hidden here on each call, but showing one
    // is left to the EnemyShot event.
    for (size_t i = 0; i < look.Missiles.size() && i < e.Missiles.size(); ++i) {
        const TMissile& m = *e.Missiles[i];
        // A dying terrorist's shots are gone with it.
        if (m.MissileFree || e.Dying)
            iSpriteHide(look.Missiles[i]);
        else
            MoveTo(look.Missiles[i], m.MissileX, m.MissileY);
    }
    // A pop-up given to it since has its look.
    if (e.Popup && look.Popup.Serial != e.Popup->Serial) {
        DropPopupLook(look.Popup);
        look.Popup = MakePopupLook(p, *e.Popup);
    }
    if (look.Popup.Sprite && e.Popup) {
        const TScore& s = *e.Popup;
        const Handle shown = p.View.Hud.PopupTexture(s.Falling ? PopupDownSlot : PopupFlySlot);
        if (shown != look.Popup.Shown) {
            iSpriteTextureSet(look.Popup.Sprite, shown);
            look.Popup.Shown = shown;
        }
        // It fades as it rises; shot down it shows whole.
        iSpriteColorSet(look.Popup.Sprite, 1, 1, 1, s.Falling ? 1.0f : static_cast<float>(s.Alpha));
        MoveTo(look.Popup.Sprite, s.X, s.Y);
    }
}

// Events carry the serial as a signed number, so it is cast back before comparing: serial
// 4294967295 arrives as -1 and still matches.
EnemyLook* FindEnemy(Stage& p, int32_t serial) {
    for (EnemyLook& look : p.View.Enemies)
        if (look.Serial == static_cast<uint32_t>(serial)) return &look;
    return nullptr;
}

PopupLook* FindPopup(Stage& p, int32_t serial) {
    for (EnemyLook& look : p.View.Enemies)
        if (look.Popup.Serial == static_cast<uint32_t>(serial)) return &look.Popup;
    return nullptr;
}

// Handles of parts that were not made are passed on as 0, for example the pop-up sprite of an
// enemy without one.
template <class F> void ForEachSprite(Stage& p, F f) {
    for (const EnemyLook& look : p.View.Enemies) {
        f(look.Sprite);
        f(look.Popup.Sprite);
        for (Handle m : look.Missiles) f(m);
    }
}

bool ShowPopupEvent(Stage& p, const WorldEvent& e) {
    // An event whose pop-up has no look still counts as handled. PopupShot only plays a sound, as
    // Place changes the picture once Falling is set. The default case is PopupTaken, the one kind
    // left of those ShowEnemyEvent sends here.
    PopupLook* look = FindPopup(p, e.i);
    if (!look) return true;
    switch (e.what) {
    case Event::PopupReleased:
        iSpriteShow(look->Sprite);
        break;
    case Event::PopupGone:
        iSpriteHide(look->Sprite);
        break;
    case Event::PopupShot:
        PlayEffect(p, look->BonusHitSound);
        break;
    default:
        iSpriteHide(look->Sprite);
        PlayEffect(p, look->TakeSound);
        break;
    }
    return true;
}

} // namespace

// Anything but a terrorist of kind 1..7 gets just its serial and pop-up. The test also guards the
// tables indexed by kind below, and leaving Sprite at 0 makes Place skip the body.
EnemyLook MakeEnemyLook(Stage& p, const TEnemy& e) {
    EnemyLook look;
    look.Serial = e.Serial;
    const TTerrorist* t = AsTerrorist(e);
    if (!t || t->Kind < 1 || t->Kind > 7) {
        if (e.Popup) look.Popup = MakePopupLook(p, *e.Popup);
        return look;
    }
    // The frame count must stay within 10, the last entry of TexLeft and TexRight.
    const int kind = t->Kind, frames = TerrKinds[kind].frames;
    look.Sprite = iSpriteCreate("data/sprite.x", p.Assets.MainCamera);
    iSpriteScaleSet(look.Sprite, TVector2{KindScales[kind], KindScales[kind]});
    for (int i = 1; i <= frames; ++i)
        look.TexLeft[i] = iTextureCreate(NumberedName("data/terr%dsl%d.png", kind, i));
    for (int i = 1; i <= frames; ++i)
        look.TexRight[i] = iTextureCreate(NumberedName("data/terr%dsr%d.png", kind, i));
    // A first picture is swapped in so that Shown is true from the start; the Place call at the
    // end then corrects facing, frame and position.
    look.Shown = look.TexRight[1];
    iSpriteTextureSwap(look.Sprite, look.Shown);
    for (size_t i = 0; i < e.Missiles.size(); ++i) {
        const Handle m = MeshSprite(p, FirstMissileMeshId + kind);
        iSpriteTextureSet(m, p.View.Hud.TerrMissileTexture(kind));
        // The scale is 1.25 times the half-width, so a missile of half-width 0.4 is drawn at 0.5.
        const long double half = e.Missiles[i]->MissileHalfWidth;
        iSpriteScaleSet(m, TVector2{static_cast<float>(half * 0.625L * 2),
                                    static_cast<float>(half * 0.625L * 2)});
        look.Missiles.push_back(m);
    }
    if (e.Popup) look.Popup = MakePopupLook(p, *e.Popup);
    look.DieSound = iSoundCreate(NumberedName("sound/terr%d_die.wav", kind), 0);
    Place(p, look, e);
    return look;
}

// The look keeps its old handles afterwards, so it has to be discarded or overwritten, not used or
// dropped again.
void DropEnemyLook(EnemyLook& look) {
    iSpriteDestroy(look.Sprite);
    for (Handle t : look.TexLeft) iTextureDestroy(t);
    for (Handle t : look.TexRight) iTextureDestroy(t);
    for (Handle m : look.Missiles) iSpriteDestroy(m);
    DropPopupLook(look.Popup);
    iSoundDestroy(look.DieSound);
}

void PlaceEnemies(Stage& p) {
    auto& looks = p.View.Enemies;
    for (size_t i = 0; i < looks.size(); ++i) Place(p, looks[i], *p.Game.Enemies[i]);
}

// Shows bodies alone; missiles and pop-ups appear through their own events. An enemy that has
// vanished stays hidden although it still has its place in the list.
void ShowEnemies(Stage& p) {
    auto& looks = p.View.Enemies;
    for (size_t i = 0; i < looks.size(); ++i)
        if (!p.Game.Enemies[i]->Vanished()) iSpriteShow(looks[i].Sprite);
}

void HideEnemies(Stage& p) {
    ForEachSprite(p, iSpriteHide);
}

void SetEnemyPriorities(Stage& p, int priority) {
    ForEachSprite(p, [priority](Handle s) { iSpritePrioritySet(s, priority); });
}

bool ShowEnemyEvent(Stage& p, const WorldEvent& e) {
    switch (e.what) {
    case Event::PopupReleased:
    case Event::PopupGone:
    case Event::PopupShot:
    case Event::PopupTaken:
        return ShowPopupEvent(p, e);
    case Event::EnemyHit:
    case Event::EnemyDied:
    case Event::EnemyGone:
    case Event::EnemyShot:
        break;
    default:
        return false;
    }
    EnemyLook* look = FindEnemy(p, e.i);
    if (!look) return true;
    // The first switch has let four kinds through, so default here is EnemyShot, with the
    // missile's index in e.j. The index is checked against the sprites, since an enemy without a
    // picture has none.
    switch (e.what) {
    case Event::EnemyHit:
        iSpriteFlash(look->Sprite, 1, 0.6f, 0.35f, kTerroristFlashMs);
        break;
    case Event::EnemyDied:
        PlayEffect(p, look->DieSound);
        break;
    case Event::EnemyGone:
        iSpriteHide(look->Sprite);
        break;
    default:
        if (e.j >= 0 && static_cast<size_t>(e.j) < look->Missiles.size())
            iSpriteShow(look->Missiles[e.j]);
        break;
    }
    return true;
}
