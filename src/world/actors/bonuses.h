// The seven bonus kinds: energy, armor and the five weapons. They share every rule and
// differ only in their row of the kind table: their effect (and how they look and sound,
// view/bonus_view.cpp).
#pragma once

#include "world/actors/bonus.h"
#include "world/events.h"

#include <memory>

enum class BonusEffect { Energy, Armor, Weapon };

struct BonusKindRow {
    BonusEffect effect;
    int weapon; // 1..5 for the weapon kinds
};

// Rows for the kind numbers 1..7 (energy, weapons A..E, armor); entry 0 is unused.
extern const BonusKindRow BonusKinds[8];

class TKindBonus : public TBonus {
  public:
    TKindBonus(World& program, int kind) : TBonus(program), Kind(kind) {}
    void Build() override;
    void Spawn() override;

    const int Kind; // 1..7, as the generator numbers them
};

class TEnergyPlus : public TKindBonus {
  public:
    explicit TEnergyPlus(World& p) : TKindBonus(p, 1) {}
};
class TWA : public TKindBonus {
  public:
    explicit TWA(World& p) : TKindBonus(p, 2) {}
};
class TWB : public TKindBonus {
  public:
    explicit TWB(World& p) : TKindBonus(p, 3) {}
};
class TWC : public TKindBonus {
  public:
    explicit TWC(World& p) : TKindBonus(p, 4) {}
};
class TWD : public TKindBonus {
  public:
    explicit TWD(World& p) : TKindBonus(p, 5) {}
};
class TWE : public TKindBonus {
  public:
    explicit TWE(World& p) : TKindBonus(p, 6) {}
};
class TArmorPlus : public TKindBonus {
  public:
    explicit TArmorPlus(World& p) : TKindBonus(p, 7) {}
};

// A new, unbuilt bonus: 1 TEnergyPlus, 2..6 TWA..TWE, 7 TArmorPlus; null for any other kind.
// The caller builds it, then sets X (ahead of the play field) and Y.
std::unique_ptr<TBonus> MakeBonus(World& P, int kind);

// A bonus comes into play, flying, as the scroll brings it near.
void ActivateBonus(World& P, TBonus& bonus);
// One frame of an active bonus: the drift while it flies; once shot, the burst and the fall.
void UpdateBonus(World& P, TBonus& bonus);

// The hero has touched a shot bonus: hide it, give its effect, play its sound, add 50
// points; it is never active again.
void CollectBonus(World& P, TBonus& bonus);
