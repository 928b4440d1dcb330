/*
 * Runs a terrorist from its building to its death, by rules the kinds share and numbers from their
 * table row. Update moves an active pop-up first, then does either a death step or the missiles, a
 * possible shot and a walk step. Hit takes energy and, once none is left, starts the death and
 * releases the pop-up. Shots and deaths go out as events with the terrorist's serial.
 */
#include "world/actors/terrorists.h"

#include "world/actors/effects.h"
#include "world/actors/hit_rect.h"
#include "world/actors/popups.h"
#include "world/actors/props.h"
#include "world/actors/terr_missile.h"
#include "world/hero/hero.h"
#include "world/hit_effects.h"
#include "world/world.h"

#include <numbers>

const TerrKindRow TerrKinds[8] = {
    {},
    {8, 181, false, 1.5L, 0.4L},
    {9, 101, true, 1.5L, 0.4L},
    {9, 101, true, 1.5L, 0.4L},
    {7, 181, false, 1.8L, 0.7L},
    {7, 181, false, 1.5L, 0.9L},
    {7, 181, false, 1.5L, 0.9L},
    {8, 101, true, 1.5L, 0.4L},
};

namespace {

constexpr int PoolSize = 10;
constexpr int32_t StartEnergy = 20;
constexpr uint32_t WalkStepMs = 100; // more than this between walk frames
constexpr uint32_t ShotGapMs = 400;  // more than this between shot decisions
constexpr long double Sight = 16;    // the hero is seen closer than this, in front
constexpr long double Pace = 0.2L;
constexpr long double WorldEdge = 1000;

void Tell(World& P, Event what, const TEnemy& t, int32_t j = 0) {
    P.Events.Add({what, static_cast<int32_t>(t.Serial), j});
}

} // namespace

void TTerrorist::Build() {
    FacingRight = 1;
    Frame = 1;
    Walking = 1;
    HalfWidth = 1.0L;
    HalfHeight = 1.5L;
    X = 0;
    // The hero must exist before any terrorist is built, since its GroundY gives the height.
    Y = P.Game.Hero->GroundY - 0.2L;
    Dying = 0;
    Energy = StartEnergy;
    Missiles.clear();
    Missiles.reserve(PoolSize);
    for (int i = 0; i < PoolSize; ++i) {
        Missiles.push_back(MakeTerrMissile(P, Kind));
        Missiles.back()->Build();
        Missiles.back()->MissileFree = 1;
    }
    Popup = std::make_unique<TScore100>(P);
    Popup->Build();
}

void TTerrorist::ShowFrame(uint8_t facingRight, int32_t frame) {
    // A frame outside the kind's range changes nothing, not even the facing.
    if (frame < 1 || frame > Row().frames) return;
    FacingRight = facingRight;
    Frame = frame;
}

void TTerrorist::Update(int32_t a, int32_t b) {
    if (Popup && Popup->Active) Popup->Update(a, b);
    // A dying terrorist no longer moves its missiles, shoots or walks, but its pop-up goes on.
    if (Dying) {
        DeathStep();
        return;
    }
    for (auto& m : Missiles)
        if (!m->MissileFree) m->Update();
    TryShot();
    if (Walking) Walk();
}

void TTerrorist::DeathStep() {
    if (Frame >= Row().frames) {
        // The update that sets the last frame ends there, so EnemyGone comes in a later one.
        if (Row().vanishes) Tell(P, Event::EnemyGone, *this);
        return;
    }
    const uint32_t now = P.Now;
    // AnimTick is shared with the walk and Hit leaves it as it is, so frame 5 may show for less
    // than a full step.
    if (now - AnimTick >= Row().deathStepMs) {
        AnimTick = now;
        ShowFrame(FacingRight, Frame + 1);
    }
}

bool TTerrorist::Vanished() const {
    return Dying && Frame >= Row().frames && Row().vanishes;
}

void TTerrorist::ShowDead() {
    // Unlike Hit, this tells no EnemyDied and releases no pop-up.
    Dying = 1;
    ShowFrame(FacingRight, Row().frames);
    if (Row().vanishes) Tell(P, Event::EnemyGone, *this);
}

void TTerrorist::TryShot() {
    const uint32_t now = P.Now;
    const long double d = X - P.Game.Hero->X;
    // With the terrorist at 10 and the hero at 4, d is 6, so it must face left to shoot. At d = 0
    // it never shoots.
    const bool inFront = (d > 0 && !FacingRight) || (d < 0 && FacingRight);
    if (now - ShotTick <= ShotGapMs || !(d < Sight && d > -Sight) || !inFront) return;
    // Set before a missile is sought: with none free, the next try still waits out the gap.
    ShotTick = now;
    TMissile* m = HighestFree(Missiles);
    if (!m) return;
    const TerrKindRow& row = Row();
    // Angle 0 flies right and pi left, and gunX is mirrored to match: kind 4 at X = 10 facing left
    // shoots from 8.2.
    m->Launch(FacingRight ? 0 : std::numbers::pi_v<long double>,
              FacingRight ? X + row.gunX : X - row.gunX, Y + row.gunY);
    for (size_t i = 0; i < Missiles.size(); ++i)
        if (Missiles[i].get() == m) Tell(P, Event::EnemyShot, *this, static_cast<int32_t>(i));
}

void TTerrorist::Walk() {
    if (BlockedAhead()) {
        // Turning takes the whole frame; the first step the other way comes in the next update at
        // the earliest.
        ShowFrame(FacingRight ? 0 : 1, 1);
        return;
    }
    X += FacingRight ? Pace : -Pace;
    const uint32_t now = P.Now;
    if (now - AnimTick > WalkStepMs) {
        AnimTick = now;
        ShowFrame(FacingRight, Frame >= 4 ? 1 : Frame + 1);
    }
}

bool TTerrorist::BlockedAhead() const {
    const long double shift = FacingRight ? Pace : -Pace;
    const THitRect ahead{
        static_cast<double>(Y + HalfHeight), static_cast<double>(X - HalfWidth + shift),
        static_cast<double>(Y - HalfHeight), static_cast<double>(X + HalfWidth + shift)};
    if (FirstSolidProp(P.Game, ahead)) return true;
    return X < -WorldEdge || X > WorldEdge;
}

void TTerrorist::Hit(int32_t damage) {
    Energy -= damage;
    PlaySound(P, WorldSound::Hit);
    ShowTerroristHit(P, *this);
    if (Energy > 0) return;
    Tell(P, Event::EnemyDied, *this);
    Dying = 1;
    ShowFrame(FacingRight, 5);
    if (Popup) ReleasePopup(P, *Popup, X, Y + 3.0L);
}

// The classes made here keep Kind within 1..7, which Row needs to index the table.
std::unique_ptr<TEnemy> MakeTerrorist(World& P, int kind) {
    switch (kind) {
    case 1:
        return std::make_unique<TTerr1>(P);
    case 2:
        return std::make_unique<TTerr2>(P);
    case 3:
        return std::make_unique<TTerr3>(P);
    case 4:
        return std::make_unique<TTerr4>(P);
    case 5:
        return std::make_unique<TTerr5>(P);
    case 6:
        return std::make_unique<TTerr6>(P);
    case 7:
        return std::make_unique<TTerr7>(P);
    default:
        return nullptr;
    }
}

int TerroristKind(const TEnemy& enemy) {
    const auto* t = dynamic_cast<const TTerrorist*>(&enemy);
    return t ? t->Kind : 0;
}
