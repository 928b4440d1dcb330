// A terrorist's gun: ten missiles per terrorist, built with it and recycled through
// MissileFree. A missile flies straight until it meets the hero, a solid prop, the edge of
// the height band or the end of its range.
#pragma once

#include "world/hero/missile.h"

#include <memory>

class TTerrMissile : public TMissile {
  public:
    // kind: the owner's kind, 1..7 (which shows in its picture).
    TTerrMissile(World& program, int kind) : TMissile(program), Kind(kind) {}
    void Build() override;
    void Update() override;

    const int Kind;
};

class TTerr1Missile : public TTerrMissile {
  public:
    explicit TTerr1Missile(World& p) : TTerrMissile(p, 1) {}
};
class TTerr2Missile : public TTerrMissile {
  public:
    explicit TTerr2Missile(World& p) : TTerrMissile(p, 2) {}
};
class TTerr3Missile : public TTerrMissile {
  public:
    explicit TTerr3Missile(World& p) : TTerrMissile(p, 3) {}
};
class TTerr4Missile : public TTerrMissile {
  public:
    explicit TTerr4Missile(World& p) : TTerrMissile(p, 4) {}
};
class TTerr5Missile : public TTerrMissile {
  public:
    explicit TTerr5Missile(World& p) : TTerrMissile(p, 5) {}
};
class TTerr6Missile : public TTerrMissile {
  public:
    explicit TTerr6Missile(World& p) : TTerrMissile(p, 6) {}
};
class TTerr7Missile : public TTerrMissile {
  public:
    explicit TTerr7Missile(World& p) : TTerrMissile(p, 7) {}
};

// A new, unbuilt missile of the given terrorist kind (1..7); null for any other kind.
std::unique_ptr<TMissile> MakeTerrMissile(World& P, int kind);
