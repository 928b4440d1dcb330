#include "world/hero/hero_pickups.h"

#include "world/actors/bonus.h"
#include "world/actors/bonuses.h"
#include "world/actors/enemy.h"
#include "world/actors/hit_rect.h"
#include "world/actors/popups.h"
#include "world/hero/hero.h"
#include "world/world.h"

namespace {

// The effects of a take belong to the pop-up and bonus code; the hero only finds what it
// touches.
void TakeFirstPopup(World& P, const THitRect& hero) {
    for (auto& e : P.Game.Enemies) {
        TScore* s = e->Popup.get();
        if (!s || !s->Active || !s->Collectable) continue;
        if (!RectsIntersect(hero, BoxOf(*s))) continue;
        CollectPopup(P, *s);
        return;
    }
}

void TakeFirstBonus(World& P, const THitRect& hero) {
    for (auto& b : P.Game.Bonuses) {
        if (!b->Active || !b->Collectable) continue;
        if (!RectsIntersect(hero, BoxOf(*b))) continue;
        CollectBonus(P, *b);
        return;
    }
}

} // namespace

void CollectPickups(World& P) {
    const THero& H = *P.Game.Hero;
    const THitRect hero = BoxOf(H);
    TakeFirstPopup(P, hero);
    TakeFirstBonus(P, hero);
}
