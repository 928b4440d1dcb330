/*
 * Keeps the sprites, burst pictures and sounds of the bonuses in step with the world's bonus
 * objects, which it only reads. MakeBonusLook builds a look from the row of the bonus's kind;
 * PlaceBonuses then copies picture, position and burst frame from the bonus, while ShowBonusEvent
 * shows and hides sprites and plays sounds as world events arrive. PlaceBonuses pairs looks and
 * bonuses by index, ShowBonusEvent by serial, so the looks must stay in the order of the game's
 * bonuses.
 */
#include "view/bonus_view.h"

#include "core/asset_names.h"
#include "view/effects.h"
#include "view/image_cache.h"
#include "view/stage.h"
#include "world/actors/bonuses.h"

namespace {

struct BonusLookRow {
    int flySlot;    // the picture in the sky among the game's pop-up textures; the shot one follows
    TVector2 scale; // sprite scale
    int meshId;
    const char* takeSound;
};

// By the kind numbers 1..7 (energy, weapons A..E, armor); entry 0 is unused.
const BonusLookRow BonusLookRows[8] = {
    {},
    {2, {3.375f, 2.025f}, 1000042, "sound/Energy_take.wav"},
    {6, {3.45f, 1.825f}, 1000044, "sound/A_take.wav"},
    // B shares its mesh number with the armor bonus.
    {8, {3.45f, 1.825f}, 1000043, "sound/B_take.wav"},
    {10, {3.45f, 1.825f}, 1000045, "sound/C_take.wav"},
    {12, {3.45f, 1.825f}, 1000046, "sound/D_take.wav"},
    {14, {3.45f, 1.825f}, 1000047, "sound/E_take.wav"},
    {4, {3.125f, 1.775f}, 1000043, "sound/Armor_take.wav"},
};

constexpr int FlashFrames = 16;
constexpr int LastFlashFrame = 15; // the sixteenth picture is loaded but never shown

// Gives 0 for a bonus that is no TKindBonus or whose Kind lies outside 1..7; callers test for it
// before they index the rows.
int KindOf(const TBonus& b) {
    const auto* k = dynamic_cast<const TKindBonus*>(&b);
    return k && k->Kind >= 1 && k->Kind <= 7 ? k->Kind : 0;
}

Handle PictureOf(Stage& p, const TBonus& b) {
    const int kind = KindOf(b);
    if (kind == 0) return 0;
    // An energy bonus (kind 1, flySlot 2) shows slot 2 in the sky and slot 3 once it falls.
    return p.View.Hud.PopupTexture(BonusLookRows[kind].flySlot + (b.Falling ? 1 : 0));
}

void MoveTo(Handle sprite, long double x, long double y) {
    iSpriteLocationSet(sprite, TVector2{static_cast<float>(x), static_cast<float>(y)});
}

// The pictures follow the bonus: in the sky or shot, and its burst's frame.
void Picture(Stage& p, BonusLook& look, const TBonus& b) {
    const Handle shown = PictureOf(p, b);
    if (shown != look.Shown) {
        iSpriteTextureSet(look.Sprite, shown);
        look.Shown = shown;
    }
    // A FlashFrame outside 1..16 falls back to picture 1, which keeps the index within the loaded
    // frames.
    const int32_t frame = b.FlashFrame >= 1 && b.FlashFrame <= FlashFrames ? b.FlashFrame : 1;
    if (frame != look.FlashShown) {
        // The first swap needs FlashShown to name the frame swapped in last, so it changes only
        // after both calls.
        iSpriteTextureSwap(look.FlashSprite, look.FlashTextures[look.FlashShown]);
        iSpriteTextureSwap(look.FlashSprite, look.FlashTextures[frame]);
        look.FlashShown = frame;
    }
}

} // namespace

BonusLook MakeBonusLook(Stage& p, const TBonus& b, bool restored) {
    BonusLook look;
    look.Serial = b.Serial;
    const int kind = KindOf(b);
    // A bonus without a kind still gets a look with its serial, but no sprites or sounds are made
    // for it.
    if (kind == 0) return look;
    const BonusLookRow& row = BonusLookRows[kind];
    look.Sprite = MeshSprite(p, row.meshId);
    iSpriteScaleSet(look.Sprite, row.scale);
    look.FlashSprite = MeshSprite(p, 0);
    iSpriteScaleSet(look.FlashSprite, TVector2{3.2f, 3.2f});
    // Frame i sits at index i, so index 0 is left unfilled.
    for (int i = 1; i <= FlashFrames; ++i)
        look.FlashTextures[i] = iTextureCreate(NumberedName("data/be%d.png", i));
    iSpriteTextureSwap(look.FlashSprite, look.FlashTextures[1]);
    look.FlashShown = 1;
    look.Shown = p.View.Hud.PopupTexture(row.flySlot);
    iSpriteTextureSet(look.Sprite, look.Shown);
    look.BonusHitSound = iSoundCreate("sound/bonus_hit.wav", 0);
    look.TakeSound = iSoundCreate(row.takeSound, 0);
    // A new bonus stays hidden here until its BonusActive event shows it.
    if (!restored) return look;
    // As it was: its pictures, where it is, and shown while in play.
    Picture(p, look, b);
    MoveTo(look.Sprite, b.X, b.Y);
    MoveTo(look.FlashSprite, b.X, b.Y);
    if (b.Active && !b.Taken) iSpriteShow(look.Sprite);
    // A burst restored at frame 14 is shown again; at 15 it is already over.
    if (b.Active && b.Falling && !b.Taken && b.FlashFrame < LastFlashFrame)
        iSpriteShow(look.FlashSprite);
    return look;
}

// The sky and shot pictures belong to the HUD and are not destroyed here. The handles keep their
// old values, so a dropped look must not be used again.
void DropBonusLook(BonusLook& look) {
    iSpriteDestroy(look.Sprite);
    iSpriteDestroy(look.FlashSprite);
    for (Handle t : look.FlashTextures) iTextureDestroy(t);
    iSoundDestroy(look.BonusHitSound);
    iSoundDestroy(look.TakeSound);
}

namespace {

BonusLook* Find(Stage& p, int32_t serial) {
    for (BonusLook& look : p.View.Bonuses)
        if (look.Serial == static_cast<uint32_t>(serial)) return &look;
    return nullptr;
}

} // namespace

void PlaceBonuses(Stage& p) {
    auto& looks = p.View.Bonuses;
    for (size_t i = 0; i < looks.size(); ++i) {
        // The game must hold at least as many bonuses as there are looks.
        const TBonus& b = *p.Game.Bonuses[i];
        Picture(p, looks[i], b);
        // Only the bonus moves; its burst stays where the shot event put it.
        MoveTo(looks[i].Sprite, b.X, b.Y);
    }
}

void HideBonuses(Stage& p) {
    for (const BonusLook& look : p.View.Bonuses) {
        iSpriteHide(look.Sprite);
        iSpriteHide(look.FlashSprite);
    }
}

void SetBonusPriorities(Stage& p, int priority) {
    for (const BonusLook& look : p.View.Bonuses) {
        iSpritePrioritySet(look.Sprite, priority);
        iSpritePrioritySet(look.FlashSprite, priority);
    }
}

bool ShowBonusEvent(Stage& p, const WorldEvent& e) {
    switch (e.what) {
    case Event::BonusActive:
    case Event::BonusShot:
    case Event::BonusBurnt:
    case Event::BonusTaken:
        break;
    default:
        return false;
    }
    BonusLook* look = Find(p, e.i);
    // The event still counts as handled when no look has its serial; false is kept for events of
    // other kinds.
    if (!look) return true;
    switch (e.what) {
    case Event::BonusActive:
        iSpriteShow(look->Sprite);
        break;
    case Event::BonusShot:
        MoveTo(look->FlashSprite, e.x, e.y);
        iSpriteShow(look->FlashSprite);
        PlayEffect(p, look->BonusHitSound);
        break;
    case Event::BonusBurnt:
        iSpriteHide(look->FlashSprite);
        break;
    // Only BonusTaken gets here, as the first switch let just four events through; a new bonus
    // event needs a case in both.
    default:
        iSpriteHide(look->Sprite);
        PlayEffect(p, look->TakeSound);
        // A bonus can be taken while its burst still plays, so the burst goes too.
        iSpriteHide(look->FlashSprite);
        break;
    }
    return true;
}
