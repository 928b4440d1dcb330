// The look the view keeps for a thing of the world, found by the thing's serial number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

template <class Look> const Look& LookOf(const std::vector<Look>& looks, uint32_t serial) {
    for (const Look& look : looks)
        if (look.Serial == serial) return look;
    ADD_FAILURE() << "no look for the thing numbered " << serial;
    static const Look none{};
    return none;
}

#include "view/world_view.h"
#include "world/actors/bonus.h"

// The look of a bonus.
inline const BonusLook& LookOf(WorldView& view, const TBonus& b) {
    return LookOf(view.Bonuses, b.Serial);
}

#include "world/actors/enemy.h"

// The look of a terrorist, and of its pop-up.
inline const EnemyLook& LookOf(WorldView& view, const TEnemy& e) {
    return LookOf(view.Enemies, e.Serial);
}
inline const PopupLook& LookOf(WorldView& view, const TScore& popup) {
    for (const EnemyLook& look : view.Enemies)
        if (look.Popup.Serial == popup.Serial) return look.Popup;
    ADD_FAILURE() << "no look for the pop-up numbered " << popup.Serial;
    static const PopupLook none{};
    return none;
}

#include "view/stage.h"

// What shows the world, each handed out drawn as the world stands (what the rules did shown
// first), for a fixture that says which stage it plays on.
class DrawnStage {
  public:
    virtual ~DrawnStage() = default;

    engine::Engine& E() { return StageDrawn().engine; }
    WorldView& V() { return StageDrawn().View; }
    const HudView& HUD() { return StageDrawn().View.Hud; }
    const HeroLook& HL() { return StageDrawn().View.Hero; }
    // The look of a thing of the world.
    template <class Thing> const auto& Look(const Thing& thing) { return LookOf(V(), thing); }

  protected:
    virtual Stage& TheStage() = 0;

  private:
    Stage& StageDrawn() {
        Stage& stage = TheStage();
        DrawWorld(stage);
        return stage;
    }
};
