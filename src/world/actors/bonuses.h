// The seven bonus kinds: energy, armor and the five weapons. They share every rule and
// differ only in their row of the kind table: pictures, size, mesh, sound and effect.
#pragma once

#include "world/actors/bonus.h"

#include <memory>

enum class BonusEffect { Energy, Armor, Weapon };

struct BonusKindRow {
    int flySlot;    // the fly picture among the game's pop-up textures; the down one follows
    TVector2 scale; // sprite scale
    int meshId;
    const char* takeSound;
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

// One frame of an active bonus: the drift while it flies; once shot, the burst and the fall.
void UpdateBonus(World& P, TBonus& bonus);

// The hero has touched a shot bonus: hide it, give its effect, play its sound, add 50
// points; it is never active again.
void CollectBonus(World& P, TBonus& bonus);
