#include "world/actors/bonuses.h"

#include "core/asset_names.h"
#include "world/actors/effects.h"
#include "world/actors/falling.h"
#include "world/actors/place.h"
#include "world/hero/hero.h"
#include "world/hit_effects.h"
#include "world/hud.h"
#include "world/image_cache.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

const BonusKindRow BonusKinds[8] = {
    {},
    {2, {3.375f, 2.025f}, 1000042, "sound/Energy_take.wav", BonusEffect::Energy, 0},
    {6, {3.45f, 1.825f}, 1000044, "sound/A_take.wav", BonusEffect::Weapon, 1},
    // B shares its mesh number with the armor bonus.
    {8, {3.45f, 1.825f}, 1000043, "sound/B_take.wav", BonusEffect::Weapon, 2},
    {10, {3.45f, 1.825f}, 1000045, "sound/C_take.wav", BonusEffect::Weapon, 3},
    {12, {3.45f, 1.825f}, 1000046, "sound/D_take.wav", BonusEffect::Weapon, 4},
    {14, {3.45f, 1.825f}, 1000047, "sound/E_take.wav", BonusEffect::Weapon, 5},
    {4, {3.125f, 1.775f}, 1000043, "sound/Armor_take.wav", BonusEffect::Armor, 0},
};

namespace {

constexpr int FlashFrames = 16;
constexpr int LastFlashFrame = 15;   // the sixteenth picture is loaded but never shown
constexpr uint32_t FlashStepMs = 20; // more than this between burst frames
constexpr int32_t MaxEnergy = 5;
constexpr int32_t BonusPoints = 50;

} // namespace

void TKindBonus::Build() {
    const BonusKindRow& row = BonusKinds[Kind];
    Sprite = MeshSprite(P, row.meshId);
    iSpriteScaleSet(Sprite, row.scale);
    FlashSprite = MeshSprite(P, 0);
    iSpriteScaleSet(FlashSprite, TVector2{3.2f, 3.2f});
    for (int i = 1; i <= FlashFrames; ++i) {
        FlashTextures[i] = iTextureCreate(NumberedName("data/be%d.png", i));
    }
    iSpriteTextureSwap(FlashSprite, FlashTextures[1]);
    FlashFrame = 1;
    FlyTexture = P.Game.PopupTexture(row.flySlot);
    DownTexture = P.Game.PopupTexture(row.flySlot + 1);
    iSpriteTextureSet(Sprite, FlyTexture);
    Active = Falling = Flying = Collectable = Taken = 0;
    Phase = 0;
    X = Y = 0;
    HalfWidth = 1.0L;
    HalfHeight = 0.5L;
    BonusHitSound = iSoundCreate("sound/bonus_hit.wav", 0);
    TakeSound = iSoundCreate(row.takeSound, 0);
}

void TKindBonus::Spawn() {
    Flying = 0;
    Falling = 1;
    Collectable = 1;
    iSpriteTextureSet(Sprite, DownTexture);
    MoveTo(FlashSprite, X, Y);
    iSpriteShow(FlashSprite);
    PlayEffect(P, BonusHitSound);
    ShowBonusBurst(P);
}

void UpdateBonus(World& P, TBonus& b) {
    if (b.Flying) {
        b.X -= 0.4L;
        // Remove the old wave offset and add the new one, so Y stays centred on the start.
        b.Y -= std::sin(b.Phase);
        b.Phase += 0.1L;
        b.Y += std::sin(b.Phase);
        MoveTo(b.Sprite, b.X, b.Y);
    }
    if (!b.Falling) return;
    if (b.FlashFrame >= LastFlashFrame) {
        iSpriteHide(b.FlashSprite);
    } else {
        const uint32_t now = P.Now;
        if (now - b.FlashTick > FlashStepMs) {
            b.FlashTick = now;
            iSpriteTextureSwap(b.FlashSprite, b.FlashTextures[b.FlashFrame]);
            ++b.FlashFrame;
            iSpriteTextureSwap(b.FlashSprite, b.FlashTextures[b.FlashFrame]);
        }
    }
    FallStep(P, b.X, b.Y, b.HalfWidth, b.HalfHeight);
}

void CollectBonus(World& P, TBonus& b) {
    TGame& G = P.Game;
    iSpriteHide(b.Sprite);
    if (const auto* k = dynamic_cast<const TKindBonus*>(&b)) {
        const BonusKindRow& row = BonusKinds[k->Kind];
        switch (row.effect) {
        case BonusEffect::Energy:
            G.SetEnergy(std::min(G.GetEnergy() + 1, MaxEnergy));
            break;
        case BonusEffect::Armor:
            G.SetArmor(G.GetArmor() + 5);
            iSpriteShow(G.Hero->ArmorSprite);
            break;
        case BonusEffect::Weapon:
            G.SetWeapon(row.weapon);
            break;
        }
    }
    PlayEffect(P, b.TakeSound);
    G.SetScore(G.GetScore() + BonusPoints);
    b.Collectable = 0;
    b.Active = 0;
    b.Taken = 1;
    iSpriteHide(b.FlashSprite);
}

std::unique_ptr<TBonus> MakeBonus(World& P, int kind) {
    switch (kind) {
    case 1:
        return std::make_unique<TEnergyPlus>(P);
    case 2:
        return std::make_unique<TWA>(P);
    case 3:
        return std::make_unique<TWB>(P);
    case 4:
        return std::make_unique<TWC>(P);
    case 5:
        return std::make_unique<TWD>(P);
    case 6:
        return std::make_unique<TWE>(P);
    case 7:
        return std::make_unique<TArmorPlus>(P);
    default:
        return nullptr;
    }
}
