/*
 * Gives the hero what his box touches: first a collectable pop-up carried by an enemy, then a
 * bonus from the game's list. Both passes test the same hero rectangle and stop at their first
 * hit, so one call takes at most one of each. What an item gives is decided by comparing its
 * flying texture with the game's pop-up textures.
 */
#include "hero/hero_pickups.h"

#include "actors/bonus.h"
#include "actors/enemy.h"
#include "actors/hit_rect.h"
#include "core/program.h"
#include "hero/hero.h"
#include "world/hud.h"

namespace {

// A bonus is known by its flying picture, the game's shared texture of its kind.
enum class BonusKind { Unknown, EnergyPlus, ArmorPlus, Weapon };

struct BonusRow {
    int flyPicture; // index into the pop-up and bonus pictures
    BonusKind kind;
    int32_t weapon;
};
constexpr BonusRow BonusRows[] = {
    {2, BonusKind::EnergyPlus, 0}, {4, BonusKind::ArmorPlus, 0}, {6, BonusKind::Weapon, 1},
    {8, BonusKind::Weapon, 2},     {10, BonusKind::Weapon, 3},   {12, BonusKind::Weapon, 4},
    {14, BonusKind::Weapon, 5},
};
constexpr int Score100Picture = 0;

const BonusRow* RowOf(const TGame& G, const TBonus& b) {
    // A zero texture is ruled out first; otherwise a bonus without a picture would match a pop-up
    // picture whose handle is also zero.
    for (const BonusRow& row : BonusRows)
        if (b.FlyTexture != 0 && b.FlyTexture == G.PopupTexture(row.flyPicture)) return &row;
    return nullptr;
}

void CollectPopup(Program& P, const THitRect& hero) {
    TGame& G = P.Game;
    for (auto& e : G.Enemies) {
        TScore* s = e->Popup.get();
        if (!s || !s->Active || !s->Collectable) continue;
        if (!RectsIntersect(hero, MakeHitRect(s->X, s->Y, s->HalfWidth, s->HalfHeight))) continue;
        iSpriteHide(s->Sprite);
        iSoundPlayNow(s->TakeSound, 0);
        // Only this picture adds points; any other pop-up just plays its sound and goes.
        if (s->FlyTexture != 0 && s->FlyTexture == G.PopupTexture(Score100Picture))
            G.SetScore(G.GetScore() + 100);
        s->Collectable = 0;
        s->Active = 0;
        return;
    }
}

void ApplyBonus(Program& P, const TBonus& b) {
    TGame& G = P.Game;
    const BonusRow* row = RowOf(G, b);
    if (!row) return;
    switch (row->kind) {
    case BonusKind::EnergyPlus:
        // Energy stops at 5: 4 becomes 5, and 5 is set to 5 again.
        ChangeEnergy(P, G.GetEnergy() + 1 > 5 ? 5 : G.GetEnergy() + 1);
        break;
    case BonusKind::ArmorPlus:
        G.SetArmor(G.GetArmor() + 5);
        iSpriteShow(G.Hero->ArmorSprite);
        break;
    case BonusKind::Weapon:
        ChangeWeapon(P, row->weapon);
        break;
    case BonusKind::Unknown:
        break;
    }
}

void CollectBonus(Program& P, const THitRect& hero) {
    TGame& G = P.Game;
    for (auto& b : G.Bonuses) {
        if (!b->Active || !b->Collectable) continue;
        if (!RectsIntersect(hero, MakeHitRect(b->X, b->Y, b->HalfWidth, b->HalfHeight))) continue;
        iSpriteHide(b->Sprite);
        ApplyBonus(P, *b);
        iSoundPlayNow(b->TakeSound, 0);
        // The points and the removal do not depend on ApplyBonus finding a row, so a bonus with an
        // unknown picture is still used up.
        G.SetScore(G.GetScore() + 50);
        b->Collectable = 0;
        b->Active = 0;
        b->Taken = 1;
        iSpriteHide(b->FlashSprite);
        return;
    }
}

} // namespace

void CollectPickups(Program& P) {
    const THero& H = *P.Game.Hero;
    const THitRect hero = MakeHitRect(H.X, H.Y, H.HalfWidth, H.HalfHeight);
    CollectPopup(P, hero);
    CollectBonus(P, hero);
}
