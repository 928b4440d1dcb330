#include "world/hero/hero_damage.h"

#include "world/actors/effects.h"
#include "world/actors/hit_rect.h"
#include "world/hero/hero.h"
#include "world/hit_effects.h"
#include "world/world.h"

namespace {

// Every part of the hero but the dying pose goes; the dying pose shows the current facing. A
// dying hero walks no more, so his steps stop.
void ShowDyingPose(World& P) {
    THero& H = *P.Game.Hero;
    H.Dying = 1;
    H.Walking = 0;
    StopSound(P, WorldSound::Step);
    H.Pose(kDieShown);
}

// The gap behind a wagon, a thin strip at its back end: tall between two tall wagons,
// short before a low one. Kind 4 is coupled without a gap.
bool GapStrip(const std::vector<TSceneryItem>& wagons, size_t i, THitRect& strip) {
    const TSceneryItem& w = wagons[i];
    const long double x = w.Pos.x, y = w.Pos.y;
    switch (w.Kind) {
    case 1:
        strip = THitRect{static_cast<double>(y + 2.1L), static_cast<double>(x + 12.4L),
                         static_cast<double>(y - 2.3L), static_cast<double>(x + 12.6L)};
        return true;
    case 2:
    case 3: {
        // Behind the last wagon of the train there is no next one to step onto: the strip is
        // the full one, as before any wagon that is not low.
        const bool lowNext = i + 1 < wagons.size() && wagons[i + 1].Kind == 1;
        const long double top = lowNext ? 0.1L : 4.1L, bottom = lowNext ? 0.3L : 4.3L;
        strip = THitRect{static_cast<double>(y + top), static_cast<double>(x + 12.4L),
                         static_cast<double>(y - bottom), static_cast<double>(x + 12.5L)};
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void DamageHero(World& P, int32_t amount) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    // A dying hero is out of reach, also one that fell into a wagon gap with energy left.
    if (G.GetEnergy() <= 0 || H.Dying) return;
    PlaySound(P, WorldSound::Hit);
    ShowHeroHit(P);
    if (G.GetArmor() > 0) {
        G.SetArmor(G.GetArmor() - amount);
        if (G.GetArmor() <= 0) {
            G.SetArmor(0);
            H.Pose(kArmorHidden);
        }
        return;
    }
    int32_t energy = G.GetEnergy() - amount;
    if (energy <= 0) {
        PlaySound(P, WorldSound::HeroDie);
        energy = 0;
        ShowDyingPose(P);
    }
    G.SetEnergy(energy);
}

bool WagonGapTest(World& P) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    THitRect feet = BoxOf(H);
    feet.Bottom = static_cast<double>(H.Y - H.HalfHeight - 0.1L);
    for (size_t i = 0; i < G.Wagons.size(); ++i) {
        THitRect strip;
        if (!GapStrip(G.Wagons, i, strip) || !RectsIntersect(feet, strip)) continue;
        ShowDyingPose(P);
        H.Y -= 1;
        H.PlaceLayers();
        return true;
    }
    return false;
}

bool DyingStep(World& P) {
    THero& H = *P.Game.Hero;
    const uint32_t now = P.Now;
    if (now - H.DieTick <= 200) return false;
    H.DieTick = now;
    if (H.DieFrame >= 4) return true;
    ++H.DieFrame;
    return false;
}
