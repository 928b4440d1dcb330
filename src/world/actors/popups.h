// The "100" pop-up a dying terrorist releases: it rises and fades; shot, it falls as a token
// that the hero collects for 100 points.
#pragma once

#include "world/actors/score.h"

class TScore100 : public TScore {
  public:
    using TScore::TScore;
    void Build() override;
    void Update(int32_t a, int32_t b) override;
    void Spawn() override;
};

// Lets the pop-up go from (x, y): active and rising there.
void ReleasePopup(World& P, TScore& popup, long double x, long double y);

// The hero has touched a shot-down pop-up: it goes, with its worth.
void CollectPopup(World& P, TScore& popup);
