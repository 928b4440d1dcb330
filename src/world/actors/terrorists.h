// The seven terrorist kinds. They share every rule and differ only in their row of the kind
// table: their death's frames and pace, and where the gun sits (and how they look and sound,
// view/enemy_view.cpp).
#pragma once

#include "world/actors/enemy.h"

#include <cstdint>
#include <memory>

struct TerrKindRow {
    int frames;             // pictures per facing: 1-4 walk, 5..frames dying
    uint32_t deathStepMs;   // at least this long between death frames
    bool vanishes;          // gone after the last death frame, else the body stays
    long double gunX, gunY; // where a shot leaves, from the centre, toward the facing
};

// Rows for kinds 1..7; entry 0 is unused.
extern const TerrKindRow TerrKinds[8];

class TTerrorist : public TEnemy {
  public:
    TTerrorist(World& program, int kind) : TEnemy(program), Kind(kind) {}
    void Build() override;
    // One frame: the pop-up, the death animation or the missiles, the shot and the walk.
    // The two numbers mean nothing and go on to the pop-up.
    void Update(int32_t a, int32_t b) override;
    void Hit(int32_t damage) override;
    bool Vanished() const override;
    void ShowDead() override;
    // The box moved 0.2 toward the facing meets a solid prop, or the world's edge is passed.
    bool BlockedAhead() const;

    const int Kind; // 1..7, as the saved game stores it

    // Turns to another frame (1..frames of the kind) and facing; the saved-game reader uses
    // it to restore what it read.
    void ShowFrame(uint8_t facingRight, int32_t frame);

  private:
    const TerrKindRow& Row() const { return TerrKinds[Kind]; }
    void DeathStep();
    void TryShot();
    void Walk();
};

class TTerr1 : public TTerrorist {
  public:
    explicit TTerr1(World& p) : TTerrorist(p, 1) {}
};
class TTerr2 : public TTerrorist {
  public:
    explicit TTerr2(World& p) : TTerrorist(p, 2) {}
};
class TTerr3 : public TTerrorist {
  public:
    explicit TTerr3(World& p) : TTerrorist(p, 3) {}
};
class TTerr4 : public TTerrorist {
  public:
    explicit TTerr4(World& p) : TTerrorist(p, 4) {}
};
class TTerr5 : public TTerrorist {
  public:
    explicit TTerr5(World& p) : TTerrorist(p, 5) {}
};
class TTerr6 : public TTerrorist {
  public:
    explicit TTerr6(World& p) : TTerrorist(p, 6) {}
};
class TTerr7 : public TTerrorist {
  public:
    explicit TTerr7(World& p) : TTerrorist(p, 7) {}
};

// A new, unbuilt terrorist of kind 1..7 (TTerr1..TTerr7); null for any other kind. The
// caller builds it, then sets its place (and Walking for one that stands on a prop).
std::unique_ptr<TEnemy> MakeTerrorist(World& P, int kind);

// The kind number 1..7 of a terrorist made by MakeTerrorist; 0 for anything else.
int TerroristKind(const TEnemy& enemy);
