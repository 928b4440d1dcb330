/*
 * Carries a bonus through its life by flags: Build clears them, ActivateBonus sets it flying,
 * Spawn turns the flight into a burst and a fall, and CollectBonus gives the effect and ends it.
 * UpdateBonus advances it one frame at a time in between. The view learns of changes from events
 * that carry the bonus's Serial.
 */
#include "world/actors/bonuses.h"

#include "world/actors/falling.h"
#include "world/hero/hero.h"
#include "world/hit_effects.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

const BonusKindRow BonusKinds[8] = {
    {},
    {BonusEffect::Energy, 0},
    {BonusEffect::Weapon, 1},
    {BonusEffect::Weapon, 2},
    {BonusEffect::Weapon, 3},
    {BonusEffect::Weapon, 4},
    {BonusEffect::Weapon, 5},
    {BonusEffect::Armor, 0},
};

namespace {

constexpr int LastFlashFrame = 15;   // the sixteenth picture is never shown
constexpr uint32_t FlashStepMs = 20; // more than this between burst frames
constexpr int32_t MaxEnergy = 5;
constexpr int32_t BonusPoints = 50;

void Tell(World& P, Event what, const TBonus& b) {
    P.Events.Add({what, static_cast<int32_t>(b.Serial)});
}

} // namespace

TBonus::TBonus(World& program) : Serial(program.NewSerial()), P(program) {}

void TKindBonus::Build() {
    FlashFrame = 1;
    Active = Falling = Flying = Collectable = Taken = 0;
    Phase = 0;
    X = Y = 0;
    HalfWidth = 1.0L;
    HalfHeight = 0.5L;
}

// Active and the position stay as they were, so the fall begins where the flight ended.
void TKindBonus::Spawn() {
    Flying = 0;
    Falling = 1;
    Collectable = 1;
    P.Events.Add({Event::BonusShot, static_cast<int32_t>(Serial), 0, X, Y});
    ShowBonusBurst(P);
}

void ActivateBonus(World& P, TBonus& b) {
    b.Active = 1;
    b.Flying = 1;
    Tell(P, Event::BonusActive, b);
}

void UpdateBonus(World& P, TBonus& b) {
    if (b.Flying) {
        b.X -= 0.4L;
        // Remove the old wave offset and add the new one, so Y stays centred on the start.
        b.Y -= b.Wave.Of(b.Phase);
        b.Phase += 0.1L;
        b.Y += b.Wave.Of(b.Phase);
    }
    if (!b.Falling) return;
    if (b.FlashFrame >= LastFlashFrame) {
        // Told again on each later update while Falling is set, since the frame stays at 15.
        Tell(P, Event::BonusBurnt, b);
    } else if (P.Now - b.FlashTick > FlashStepMs) {
        // With FlashTick 100, a Now of 120 still waits and 121 steps. One update moves one picture
        // at most, however long the frame took.
        b.FlashTick = P.Now;
        ++b.FlashFrame;
    }
    FallStep(P, b.X, b.Y, b.HalfWidth, b.HalfHeight);
}

void CollectBonus(World& P, TBonus& b) {
    TGame& G = P.Game;
    Tell(P, Event::BonusTaken, b);
    // A bonus that is not a TKindBonus has no row and gives only the points.
    if (const auto* k = dynamic_cast<const TKindBonus*>(&b)) {
        const BonusKindRow& row = BonusKinds[k->Kind];
        switch (row.effect) {
        case BonusEffect::Energy:
            // Energy 4 becomes 5 and 5 stays 5, but the points are added either way.
            G.SetEnergy(std::min(G.GetEnergy() + 1, MaxEnergy));
            break;
        case BonusEffect::Armor:
            G.SetArmor(G.GetArmor() + 5);
            G.Hero->Pose(kArmorShown);
            break;
        case BonusEffect::Weapon:
            G.SetWeapon(row.weapon);
            break;
        }
    }
    G.SetScore(G.GetScore() + BonusPoints);
    // Falling is left as it was; clearing Collectable and Active is what marks the bonus as
    // finished.
    b.Collectable = 0;
    b.Active = 0;
    b.Taken = 1;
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
