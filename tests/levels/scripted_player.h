// The scripted player of the play-through tests: it sees the world as the screen shows
// it (positions, facings, props) and acts only through the keys a player holds.
#pragma once

#include "level_fixture.h"

#include "core/keys.h"
#include "shell/keyboard.h"
#include "world/actors/bonuses.h"
#include "world/actors/terrorists.h"

#include <algorithm>
#include <cmath>

// A scripted player that plays as a careful player would, through the keyboard only:
// - it lies down to shoot the terrorists at its own height, whose shots pass over a lying
//   hero, and turns to them by crawling;
// - it shoots terrorists on props diagonally from the street where it can;
// - it jumps onto what blocks it and over the gaps between wagons, and waits before
//   landing next to a terrorist that walks toward it;
// - it shoots down armour and energy bonuses and picks them up;
// - otherwise it walks right with the trigger held.
// Step() plays one frame.
class ScriptedPlayer : public LevelFixture {
  protected:
    static constexpr int Z = 44;                      // holds the hero in place while it aims
    static constexpr long double Reach = 17;          // a little past the terrorists' 16 units
    static constexpr long double MissileHalf = 0.48L; // half size of a terrorist's shot
    static constexpr long double LyingMuzzle = 3.6L;  // a lying hero's shot starts this far ahead

    void Set(int key, bool down) {
        if (down)
            E().keyDown(key);
        else
            E().keyUp(key);
    }

    void Keys(bool left, bool right, bool up, bool down, bool hold = false) {
        Set(scan::Left, left);
        Set(scan::Right, right);
        Set(scan::Up, up);
        Set(scan::Down, down);
        Set(Z, hold);
        Set(scan::LCtrl, true);
    }

    const THero& Hero() const { return *P->Game.Hero; }

    bool OnFoot() const {
        const THero& h = *P->Game.Hero;
        return !h.Rising && !h.Falling && !h.Lying && !h.JumpCrouch && !h.LandCrouch && !h.Dying;
    }

    // Where the hero's centre is when it stands, lying or not.
    long double StandY() const { return Hero().Lying ? Hero().Y + 1.5L : Hero().Y; }

    // A solid prop stops a shot at height y on its way between x0 and x1.
    bool PropBetween(long double x0, long double x1, long double y) const {
        if (x0 > x1) std::swap(x0, x1);
        for (const auto& p : P->Game.Props)
            if (!p->IsFire() && p->X + p->HalfWidth > x0 && p->X - p->HalfWidth < x1 &&
                p->Y + p->HalfHeight > y - MissileHalf && p->Y - p->HalfHeight < y + MissileHalf)
                return true;
        return false;
    }

    // The way a shot travels from a gun at `from` toward `to` until it reaches a box of
    // half width `half` around `to`.
    bool ShotBlocked(long double from, long double to, long double half, long double y) const {
        return PropBetween(from, to + (from < to ? -half : half), y);
    }

    static long double GunY(const TEnemy& t) {
        return t.Y + TerrKinds[dynamic_cast<const TTerrorist&>(t).Kind].gunY;
    }

    bool Alive(const TEnemy& t) const {
        return !t.Dying && P->engine.sprite(LookOf(P->View, t).Sprite).visible;
    }

    // A living terrorist near enough whose shots would meet the standing hero: one that
    // faces it, or one that walks and may turn to it at any moment.
    bool Threatens(const TEnemy& t) const {
        const long double dx = t.X - Hero().X, y = StandY(), gun = GunY(t);
        if (!Alive(t) || std::abs(dx) > Reach) return false;
        if (!t.Walking && (dx > 0) == (t.FacingRight != 0)) return false;
        if (gun - MissileHalf > y + 1.9L || gun + MissileHalf < y - 1.9L) return false;
        const long double muzzle = t.X + (dx > 0 ? -1.5L : 1.5L);
        return !ShotBlocked(muzzle, Hero().X, Hero().HalfWidth, gun);
    }

    // Lying in the street, the hero's shot flies low: under a yellow car, for one, where the
    // terrorists' shots cannot pass.
    bool HitsLying(const TEnemy& t) const {
        const long double dx = t.X - Hero().X, shot = StandY() - 1.4L;
        if (!Alive(t) || !t.Walking || std::abs(dx) > Reach || Support()) return false;
        const long double muzzle = Hero().X + (dx > 0 ? 3.1L : -3.1L);
        return std::abs(shot - t.Y) < t.HalfHeight + 0.44L &&
               !ShotBlocked(muzzle, t.X, t.HalfWidth, shot);
    }

    // The nearest terrorist to deal with from where the hero is.
    const TEnemy* NearestThreat() const {
        const TEnemy* best = nullptr;
        for (const auto& t : P->Game.Enemies)
            if ((Threatens(*t) || HitsLying(*t)) &&
                (!best || std::abs(t->X - Hero().X) < std::abs(best->X - Hero().X)))
                best = t.get();
        return best;
    }

    // Lies down, safe from the shots, and fires; it turns to the terrorist by crawling,
    // once it is far enough away to be hit. One too near walks past the hero unharmed.
    void Engage(const TEnemy& t) {
        const long double dx = t.X - Hero().X;
        const bool right = dx > 0, facing = (Hero().FacingRight != 0) == right;
        if (Hero().Lying) {
            const bool turn = !facing && std::abs(dx) > 2 * LyingMuzzle;
            Keys(turn && !right, turn && right, false, true);
        } else if (Hero().Aim != 1) {
            Keys(false, false, false, false); // level the gun before lying down
        } else {
            Keys(false, false, false, true);
        }
    }

    // Aims ahead and up or down, held in place; a walking hero stops first, as Z alone
    // does not stop it.
    void AimAhead(bool up, bool down) {
        if (Hero().Walking)
            Keys(false, false, false, false);
        else
            Keys(false, true, up, down, true);
    }

    // Standing on a prop with a terrorist walking below ahead: from the prop's right end a
    // shot aimed down and ahead meets it as it walks up to the prop.
    bool ShootDown() {
        const TFirstPlaneThing* under = Support();
        if (!under || P->Game.TrainLevel == 1) return false;
        const THero& h = Hero();
        bool below = false;
        for (const auto& t : P->Game.Enemies) {
            const long double dx = t->X - h.X;
            below = below || (Alive(*t) && t->Walking && t->Y < h.Y - 2 && dx > 0 && dx < 12);
        }
        if (!below) return false;
        if (h.X < under->X + under->HalfWidth - 0.7L)
            Keys(false, true, false, false);
        else
            AimAhead(false, true);
        return true;
    }

    // Standing on a prop, the hero waits before stepping down near a terrorist below.
    bool WaitOnProp() const { return Hero().SupportLift > 0 && LandingDanger(20); }

    // A terrorist standing on a prop ahead that a 45-degree shot from here would meet.
    const TEnemy* DiagonalTarget() const {
        for (const auto& t : P->Game.Enemies) {
            const long double dx = t->X - Hero().X, dy = t->Y - Hero().Y;
            if (!Alive(*t) || t->Walking || dx <= 0 || dx > 16 || dy < 2) continue;
            // The shot leaves 2.1 ahead and 2.12 up, then climbs as far as it flies.
            if (std::abs(Hero().Y + 2.12L + (dx - 2.1L) - t->Y) < 1.0L) return t.get();
        }
        return nullptr;
    }

    // Trucks and wagon roofs cannot be jumped over, and they are wide enough to lie on;
    // the hero jumps over boxes and cars unless a terrorist walks where it would land.
    static bool StopsOn(const TFirstPlaneThing& p) {
        return p.Kind() == PropKind::Truck || p.Kind() == PropKind::VagonRectangle;
    }

    // A terrorist walking on lower ground ahead, in reach of a shot aimed down.
    bool WalkerBelowAhead() const {
        for (const auto& t : P->Game.Enemies) {
            const long double dx = t->X - Hero().X;
            if (Alive(*t) && t->Walking && t->Y < Hero().Y - 1 && dx > 0 && dx < 10) return true;
        }
        return false;
    }

    // A box or a black car with nobody on it: from its right end the hero shoots down at a
    // terrorist walking beyond. Yellow cars are too low to be safe on.
    bool ShootsDownFrom(const TFirstPlaneThing& p) const {
        if (p.Kind() != PropKind::Box && p.Kind() != PropKind::BlackCar) return false;
        for (const auto& t : P->Game.Enemies)
            if (Alive(*t) && !t->Walking && std::abs(t->X - p.X) < p.HalfWidth) return false;
        return true;
    }

    // In the air wholly above a truck or a roof: letting go of Right drops the hero onto it
    // and clear of the gap before a wagon.
    bool OverProp() const {
        const THero& h = Hero();
        for (const auto& p : P->Game.Props)
            if ((StopsOn(*p) || (ShootsDownFrom(*p) && LandingDanger())) && p.get() != takeoff_ &&
                std::abs(p->X - h.X) < p->HalfWidth - h.HalfWidth - 0.3L &&
                h.Y - h.HalfHeight > p->Y + p->HalfHeight)
                return true;
        return false;
    }

    // The prop the hero stands on, if any.
    const TFirstPlaneThing* Support() const {
        const THero& h = Hero();
        if (h.SupportLift <= 0) return nullptr;
        for (const auto& p : P->Game.Props)
            if (!p->IsFire() && std::abs(p->X - h.X) < p->HalfWidth + h.HalfWidth &&
                std::abs(StandY() - 1.95L - (p->Y + p->HalfHeight)) < 0.2L)
                return p.get();
        return nullptr;
    }

    // A terrorist walking up from behind with nothing between: it would shoot the hero in the
    // air, so the hero waits for it on the ground.
    bool ComingFromBehind() const {
        const THero& h = Hero();
        for (const auto& t : P->Game.Enemies) {
            const long double dx = t->X - h.X;
            if (Alive(*t) && t->Walking && t->FacingRight && dx < 0 && dx > -30 &&
                !PropBetween(t->X, h.X, GunY(*t)))
                return true;
        }
        return false;
    }

    // How far a walking terrorist goes on before the next prop turns it round.
    long double RoomAhead(const TEnemy& t) const {
        long double room = 1000;
        for (const auto& p : P->Game.Props) {
            if (p->IsFire() || p->Y - p->HalfHeight > t.Y + t.HalfHeight) continue;
            const long double gap = t.FacingRight ? (p->X - p->HalfWidth) - (t.X + t.HalfWidth)
                                                  : (t.X - t.HalfWidth) - (p->X + p->HalfWidth);
            if (gap >= 0) room = std::min(room, gap);
        }
        return room;
    }

    // Leaving the ground or a prop near a terrorist walking beyond: it must walk away from
    // the hero and have room to go on doing so while the hero is in the air. One walking
    // toward the hero from behind would shoot it in the air too.
    bool LandingDanger(long double ahead = 40) const {
        if (P->Game.TrainLevel == 1) return false;
        for (const auto& t : P->Game.Enemies) {
            const long double dx = t->X - Hero().X;
            if (!Alive(*t) || !t->Walking) continue;
            if (dx > -Reach && dx <= 0 && t->FacingRight) return true;
            if (dx > 0 && dx < ahead && (!t->FacingRight || RoomAhead(*t) < 15)) return true;
        }
        return false;
    }

    // Armour always helps, energy only below the full five; weapons are left alone.
    bool Wanted(const TBonus& b) const {
        const auto* kind = dynamic_cast<const TKindBonus*>(&b);
        if (!b.Active || !kind) return false;
        const BonusEffect effect = BonusKinds[kind->Kind].effect;
        return effect == BonusEffect::Armor ||
               (effect == BonusEffect::Energy && P->Game.GetEnergy() < 5);
    }

    // A wanted bonus that shots straight up would meet as it drifts over the hero: a shot
    // climbs 0.5 a frame while the bonus drifts 0.4 to the left, and the gun fires every
    // 100 ms, so the hero aims up a little before and after the exact moment.
    bool BonusOverhead() const {
        const THero& h = Hero();
        for (const auto& b : P->Game.Bonuses) {
            if (!Wanted(*b) || !b->Flying) continue;
            const long double frames = (b->Y - (h.Y + 2.85L)) / 0.5L;
            if (std::abs(b->X - 0.4L * frames - h.X) < 3.0L) return true;
        }
        return false;
    }

    // A wanted bonus shot down nearby: the hero walks to it and picks it up, unless it
    // came to rest out of reach (on a prop, say) and the hero gave up on it.
    const TBonus* BonusToFetch() {
        for (const auto& b : P->Game.Bonuses) {
            if (!Wanted(*b) || !b->Falling || std::abs(b->X - Hero().X) > 8) continue;
            if (b.get() != fetching_) fetching_ = b.get(), fetchFrames_ = 0;
            return ++fetchFrames_ > 150 ? nullptr : b.get();
        }
        return nullptr;
    }

    // On a train the hero dies in the gap behind a wagon: jump when one is a little ahead.
    bool GapAhead() const {
        const TGame& g = P->Game;
        if (g.TrainLevel == 0) return false;
        const long double front = Hero().X + Hero().HalfWidth;
        for (const TSceneryItem& w : g.Wagons) {
            if (w.Kind == 4) continue;
            const long double ahead = w.Pos.x + 12.4L - front;
            if (ahead > 2.0L && ahead < 4.5L) return true;
        }
        return false;
    }

    void Step() {
        const THero& h = Hero();
        bool walking = false;
        if (P->GameState() != gsPlaying || h.Dying) {
            Keys(false, false, false, false);
            Set(scan::LCtrl, false);
            jumping_ = false;
        } else if (jumping_) {
            // Hold Up alone until the crouch ends in the rise, then steer right in the air.
            if (h.Rising || h.Falling) jumping_ = false;
            Keys(false, !jumping_, jumping_, false);
        } else if (!OnFoot() && !h.Lying) {
            // In the air: drop onto what is below, shooting down at a terrorist ahead there.
            Keys(false, !OverProp(), false, WalkerBelowAhead());
        } else if (const TEnemy* t = Fresh(NearestThreat())) {
            const TFirstPlaneThing* under = Support();
            if (under && !StopsOn(*under))
                Keys(false, true, false, false); // no place to lie down: get off
            else
                Engage(*t);
        } else if (h.Lying) {
            Keys(false, false, false, false); // stands up again
        } else if (ShootDown()) {
            // It has set the keys: to the prop's end, then aimed down.
        } else if (WaitOnProp() && ++waited_ < 600) {
            Keys(false, false, false, false);
        } else if (const TBonus* b = OnFoot() ? BonusToFetch() : nullptr) {
            const bool left = b->X<h.X - 0.5L, right = b->X> h.X + 0.5L;
            Keys(left, right, false, false);
        } else if (OnFoot() && BonusOverhead()) {
            Keys(false, false, true, false, true); // aimed straight up, held in place
        } else if (DiagonalTarget()) {
            AimAhead(true, false);
        } else if (GapAhead() || (stuck_ >= 3 && (!ComingFromBehind() || ++waited_ > 400))) {
            waited_ = 0;
            jumping_ = true;
            takeoff_ = Support();
            stuck_ = 0;
            Keys(false, false, true, false);
        } else {
            walking = true;
            waited_ = 0;
            Keys(false, true, false, false);
        }
        // Progress counts the hero's own steps back to the scroll line too.
        const int32_t before = h.ScrollDistance - h.LineOffset;
        Frame();
        // Just after standing up the hero cannot walk yet: that is no obstacle.
        if (walking && P->GameState() == gsPlaying && OnFoot() && h.StandCooldown == 5 &&
            h.ScrollDistance - h.LineOffset == before)
            ++stuck_;
        else if (!walking || h.ScrollDistance - h.LineOffset != before)
            stuck_ = 0;
    }

    // A threat shot at for long without effect is left alone for a while.
    const TEnemy* Fresh(const TEnemy* t) {
        if (t != aimed_) aimed_ = t, aimedFrames_ = 0;
        return ++aimedFrames_ > 600 ? nullptr : t;
    }

  private:
    const TEnemy* aimed_ = nullptr;
    int aimedFrames_ = 0;
    const TBonus* fetching_ = nullptr;
    int fetchFrames_ = 0;
    const TFirstPlaneThing* takeoff_ = nullptr; // the prop the last jump left
    int stuck_ = 0, waited_ = 0;
    bool jumping_ = false;
};
