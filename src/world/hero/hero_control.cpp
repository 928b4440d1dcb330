#include "world/hero/hero_control.h"

#include "world/actors/effects.h"
#include "world/actors/hit_rect.h"
#include "world/actors/props.h"
#include "world/hero/hero.h"
#include "world/hero/hero_damage.h"
#include "world/hero/hero_keys.h"
#include "world/hero/hero_pickups.h"
#include "world/hero/hero_weapons.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t LevelEnd = 4960;    // the hero has reached the end of the level
constexpr int32_t LimitStarts = 4640; // the left limit follows the hero from here on
constexpr int32_t LimitReach = 160;   // how far left of the scroll line the hero may go
constexpr uint32_t LegStepMs = 100;
constexpr uint32_t JumpHoldMs = 50;
constexpr uint32_t CrouchMs = 100;
constexpr int32_t LungeFrames = 20;
constexpr long double LowBeamLift = 7.5L;

bool MayStepLeft(const THero& H) {
    return H.LineOffset < LeftLimitOf(H) + LimitReach;
}

// The hero moves by `tenths` to the left (negative: to the right) off the scroll line.
void Shift(THero& H, int32_t tenths) {
    H.LineOffset += tenths;
    H.X -= tenths / 10.0L;
    H.PlaceLayers();
}

// Walking and crawling drag the A shots along while the hero is left of the line.
void PushMissilesA(THero& H) {
    if (H.LineOffset <= 0) return;
    for (auto& m : H.MissilesA) {
        if (H.FacingRight && m->BuiltFacing == 1) m->MissileX += 0.2L;
        if (!H.FacingRight && m->BuiltFacing == 0) m->MissileX -= 0.2L;
    }
}

// In the air the legs show the rising or falling picture; on the ground any frame will do.
int32_t AirFrame(const THero& H) {
    return H.Rising ? 6 : H.Falling ? 7 : 0;
}

void SetAirFacing(THero& H, uint8_t d) {
    const int32_t air = AirFrame(H);
    if (d == H.FacingRight && (air == 0 || H.LegsFrame == air)) return;
    H.Face(d);
    if (air != 0) H.LegsFrame = air;
}

void SetLegsFrame(THero& H, int32_t frame) {
    H.LegsFrame = frame;
}

// Rise per frame by jump step; the fall runs the table backward and then keeps at 0.4.
long double JumpRise(int32_t step) {
    if (step <= 8) return 0.4L;
    if (step <= 10) return 0.3L;
    if (step <= 13) return 0.25L;
    if (step <= 15) return 0.2L;
    if (step <= 18) return 0.15L;
    return 0;
}

void EndCrouchStep(World& P) {
    THero& H = *P.Game.Hero;
    EndCrouch(P);
    if (H.JumpCrouch) {
        H.Rising = 1;
        H.JumpStep = 0;
        SetAirFacing(H, H.FacingRight);
        H.JumpCrouch = 0;
    } else {
        H.StartWalk(H.FacingRight); // Falling still set: legs to frame 1, not walking
        H.Falling = 0;
        H.Walking = 0;
        // A walk off an edge kept its steps going through the fall; the landing ends them.
        StopSound(P, WorldSound::Step);
        H.JumpStep = 0;
        H.SetAim(1);
        H.PlaceLayers();
        H.LandCrouch = 0;
    }
}

void WalkingStep(World& P, WorldScroll& scroll, const HeldKeys& k) {
    THero& H = *P.Game.Hero;
    LoopSound(P, WorldSound::Step);
    if (!k.up && !k.down) H.SetAim(1);
    if (!H.FacingRight) {
        if (!MayStepLeft(H)) {
            StopWalk(P);
        } else if (BlockedAhead(P)) {
            StopWalk(P);
        } else {
            Shift(H, 2);
            PushMissilesA(H);
        }
    } else if (H.LineOffset <= 0) {
        if (BlockedAhead(P))
            StopWalk(P);
        else
            scroll.Scroll();
    } else if (BlockedAhead(P)) {
        StopWalk(P);
    } else {
        Shift(H, -2);
        PushMissilesA(H);
    }
    const uint32_t now = P.Now;
    // In the air (walked off an edge) the legs keep the falling picture.
    if (AirFrame(H) != 0) return;
    if (now - H.PoseTick > LegStepMs && H.LineOffset <= LeftLimitOf(H) + LimitReach &&
        !BlockedAhead(P)) {
        H.PoseTick = now;
        SetLegsFrame(H, H.LegsFrame == 5 ? 2 : H.LegsFrame + 1);
    }
}

void CrawlingStep(World& P, WorldScroll& scroll) {
    THero& H = *P.Game.Hero;
    if (!H.FacingRight) {
        if (!MayStepLeft(H)) {
            H.EndCrawl();
        } else if (!BlockedAhead(P)) {
            Shift(H, 2);
            PushMissilesA(H);
        }
    } else if (H.LineOffset <= 0) {
        if (BlockedAhead(P))
            H.EndCrawl();
        else
            scroll.Scroll();
    } else if (!BlockedAhead(P)) {
        Shift(H, -2);
        PushMissilesA(H);
    }
    if (++H.CrawlFrames > LungeFrames - 1) H.EndCrawl();
}

void AirControl(World& P, WorldScroll& scroll, const HeldKeys& k) {
    THero& H = *P.Game.Hero;
    if (k.left || k.right) {
        if (k.left && !k.right) SetAirFacing(H, 0);
        if (k.right && !k.left) SetAirFacing(H, 1);
        if (k.up) H.SetAim(2);
        if (k.down) H.SetAim(4);
        if (!H.FacingRight) {
            if (MayStepLeft(H) && !BlockedAhead(P)) Shift(H, 4);
        } else if (H.LineOffset <= 0) {
            if (!BlockedAhead(P)) {
                scroll.Scroll();
                scroll.Scroll();
            }
        } else if (!BlockedAhead(P)) {
            Shift(H, -4);
        }
    }
    if (!k.up && !k.down) H.SetAim(1);
    if (k.up && !k.left && !k.right) H.SetAim(3);
    if (k.down && !k.left && !k.right) H.SetAim(5);
}

void RisingStep(World& P, WorldScroll& scroll, const HeldKeys& k) {
    THero& H = *P.Game.Hero;
    H.PoseTick = P.Now;
    if (H.JumpStep >= 20) {
        H.Rising = 0;
        H.Falling = 1;
        SetAirFacing(H, H.FacingRight);
        return;
    }
    const long double dy = JumpRise(H.JumpStep);
    ++H.JumpStep;
    H.Y += dy;
    H.PlaceLayers();
    AirControl(P, scroll, k);
}

void Land(World& P) {
    THero& H = *P.Game.Hero;
    H.LandCrouch = 1;
    ShowCrouch(P);
}

void FallingStep(World& P, WorldScroll& scroll, const HeldKeys& k) {
    THero& H = *P.Game.Hero;
    H.Rising = 0;
    H.PoseTick = P.Now;
    --H.JumpStep;
    const long double dy = JumpRise(H.JumpStep);
    AirControl(P, scroll, k);
    THitRect below = BoxOf(H);
    below.Top = static_cast<double>(H.Y + H.HalfHeight - dy);
    below.Bottom = static_cast<double>(H.Y - H.HalfHeight - dy);
    if (TFirstPlaneThing* prop = FirstSolidProp(P.Game, below)) {
        H.Y = prop->Y + prop->HalfHeight + H.HalfHeight + 0.05L;
        H.SupportLift =
            prop->Kind() == PropKind::LowBeam ? LowBeamLift : prop->HalfHeight + H.HalfHeight;
        Land(P);
        return;
    }
    H.Y -= dy;
    H.PlaceLayers();
    if (H.Y < H.GroundY) {
        H.Y = H.GroundY;
        H.SupportLift = 0;
        Land(P);
    }
}

// Slides the hero `HalfWidth` + 0.4 off a prop's edge, in steps of 0.2.
int32_t SlideSteps(const THero& H) {
    const auto tenths = static_cast<int32_t>(std::lround((H.HalfWidth + 0.4L) * 10));
    return (tenths + 1) / 2;
}

void StartFall(World& P) {
    THero& H = *P.Game.Hero;
    H.Falling = 1;
    H.Rising = 0;
    SetAirFacing(H, H.FacingRight);
    if (H.Lying) {
        H.StandUp();
        H.StandCooldown = 5;
    }
}

// Standing on a prop: true when the hero went over its edge and now falls.
bool SupportStep(World& P, WorldScroll& scroll) {
    THero& H = *P.Game.Hero;
    const long double lying = H.Lying ? 1.5L : 0;
    if (!(H.Y > H.GroundY - lying)) return false;
    const THitRect hero = BoxOf(H);
    const double raise = static_cast<double>(0.1L + lying);
    TFirstPlaneThing* support = FirstSolidProp(P.Game, hero, raise);
    if (!support) {
        // Nothing holds the hero up any more (the prop went): it drops where it stands.
        StartFall(P);
        return true;
    }
    const THitRect p = BoxOf(*support);
    const long double half = H.HalfWidth;
    if (hero.Left < p.Left && std::abs(hero.Right - p.Left) < half && MayStepLeft(H)) {
        for (int32_t i = SlideSteps(H); i > 0; --i) Shift(H, 2);
    } else if (hero.Right > p.Right && std::abs(p.Right - hero.Left) < half) {
        for (int32_t i = SlideSteps(H); i > 0; --i) {
            if (H.LineOffset <= 0)
                scroll.Scroll();
            else
                Shift(H, -2);
        }
    } else {
        return false;
    }
    StartFall(P);
    return true;
}

void Keys(World& P, const HeldKeys& k) {
    THero& H = *P.Game.Hero;
    const bool onFoot = !H.Rising && !H.Falling && !H.Lying;
    if (!k.down && !k.up) H.SetAim(1);
    if (k.right && !k.hold && !k.left) {
        if (onFoot && H.StandCooldown == 5) H.StartWalk(1);
        if (H.Lying && H.CrawlReady) StartCrawl(P, 1);
    }
    if (k.left && !k.hold && !k.right) {
        if (onFoot && H.StandCooldown == 5) H.StartWalk(0);
        if (H.Lying && H.CrawlReady) StartCrawl(P, 0);
    }
    if (!k.right && !k.left && H.Walking) StopWalk(P);
    if (k.up) {
        if (k.hold) {
            H.SetAim(k.left || k.right ? 2 : 3);
        } else {
            if (!k.left && !k.right && !H.Falling && !H.Rising && !H.Lying &&
                H.StandCooldown == 5) {
                const uint32_t now = P.Now;
                if (H.JumpHoldTick == 0) {
                    H.JumpHoldTick = now;
                } else if (now - H.JumpHoldTick > JumpHoldMs) {
                    H.JumpHoldTick = 0;
                    H.JumpCrouch = 1;
                    ShowCrouch(P);
                }
            }
            if (H.Walking) H.SetAim(2);
            if (H.Lying) H.StandUp();
        }
    }
    if (k.jump && onFoot && H.StandCooldown == 5 && !H.JumpCrouch) {
        // The take-off crouch at once, from a stand or a walk; in the air Left and Right
        // steer as ever, so a jump from a walk goes on the way it went.
        if (H.Walking) StopWalk(P);
        H.JumpHoldTick = 0;
        H.JumpCrouch = 1;
        ShowCrouch(P);
    }
    if (k.down) {
        if (k.hold) {
            H.SetAim(k.left || k.right ? 4 : 5);
        } else {
            // Up and Down together: a take-off that has just begun wins, or the hero would
            // crouch and lie at once and then rise while lying.
            if (!k.left && !k.right && !H.Falling && !H.Rising && !H.Lying && !H.JumpCrouch)
                LieDown(P);
            if (H.Walking) H.SetAim(4);
        }
    }
    if (H.Lying && !k.down) {
        H.EndCrawl();
        H.StandUp();
    }
}

} // namespace

int32_t LeftLimitOf(const THero& H) {
    return std::max<int32_t>(0, H.ScrollDistance - LimitStarts);
}

bool BlockedAhead(World& P) {
    const THero& H = *P.Game.Hero;
    THitRect box = BoxOf(H);
    const double step = H.FacingRight ? 0.2 : -0.2;
    box.Left = static_cast<double>(H.X - H.HalfWidth + step);
    box.Right = static_cast<double>(H.X + H.HalfWidth + step);
    return FirstSolidProp(P.Game, box) != nullptr;
}

void StopWalk(World& P) {
    THero& H = *P.Game.Hero;
    SetLegsFrame(H, 1);
    H.Walking = 0;
    StopSound(P, WorldSound::Step);
    H.PlaceLayers();
}

void LieDown(World& P) {
    THero& H = *P.Game.Hero;
    H.Pose(kOnFootHidden);
    H.Pose(kLieShown);
    H.Lying = 1;
    H.Y -= 1.5L;
    H.PlaceLayers();
    H.StandCooldown = 5;
    H.HalfHeight = 0.2L;
    H.HalfWidth = 3.0L;
    H.CrawlReady = 1;
}

void StartCrawl(World& P, uint8_t d) {
    THero& H = *P.Game.Hero;
    if (H.Crawling) return;
    H.Face(d);
    H.LieFrame = 2;
    H.CrawlFrames = 0;
    H.PlaceLayers();
    H.Crawling = 1;
}

void ShowCrouch(World& P) {
    THero& H = *P.Game.Hero;
    H.Pose(kOnFootHidden);
    H.Pose(kSitShown, H.X, H.Y - 1);
    H.PoseTick = P.Now;
}

void EndCrouch(World& P) {
    THero& H = *P.Game.Hero;
    H.Pose(kSitHidden);
    H.Pose(kOnFootShown);
}

HeroStep UpdateHero(World& P, WorldScroll& scroll) {
    TGame& G = P.Game;
    THero& H = *G.Hero;
    if (H.Dying) return DyingStep(P) ? HeroStep::DeathOver : HeroStep::Going;
    if (G.TrainLevel == 1 && WagonGapTest(P)) return HeroStep::Going;
    StepHeroMissiles(P);
    // The level is over: nothing more of this frame belongs to it.
    if (H.ScrollDistance >= LevelEnd) return HeroStep::LevelEnd;
    EndRecoil(P);

    if (H.JumpCrouch || H.LandCrouch) {
        if (P.Now - H.PoseTick > CrouchMs) EndCrouchStep(P);
        return HeroStep::Going;
    }
    if (H.StandCooldown < 5) H.StandCooldown = H.StandCooldown <= 0 ? 5 : H.StandCooldown - 1;

    CollectPickups(P);
    const HeldKeys k = HeldKeysOf(P.Actions);
    Keys(P, k);

    const bool fellOff = !H.Falling && !H.Rising && SupportStep(P, scroll);
    if (!fellOff) {
        if (H.Walking) WalkingStep(P, scroll, k);
        if (H.Crawling) CrawlingStep(P, scroll);
    }
    if (H.Rising) RisingStep(P, scroll, k);
    if (H.Falling) FallingStep(P, scroll, k);

    ChargeStep(P);
    FireStep(P);
    return HeroStep::Going;
}
