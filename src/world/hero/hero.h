// The hero: where it stands, its box, the frame and pose of every part of it (two upper-body
// parts that follow the aim, the legs, two parts bound to the ground under it, and the
// single-picture poses that stand in for them: lying, crouching, dying), its motion, its
// charge and its missile pools. How it looks is the view's (view/hero_view.h).
#pragma once

#include "engine/types.h"
#include "world/hero/missile.h"

#include <cstdint>
#include <memory>
#include <vector>

class World;

// One element of the flame thrower: a point along the flame that turns toward the aim.
struct TFlameThrowlerMissile {
    void Build();

    long double TurnRate = 0; // radians per frame toward the aim
    long double Reach = 0;    // distance along the flame
    long double FlameX = 0, FlameY = 0;
    long double FlameHalfHeight = 0, FlameHalfWidth = 0;
    long double FlameAngle = 0;
    CosSin Turn; // of FlameAngle
};

// The hero's parts in the order the view keeps them (see view/hero_view.cpp).
enum class HeroLayer { B, W, S, BSh, Sh, Lie, Sit, Die };

// What became of the hero's poses, for the view (an Event::HeroPose's i).
enum HeroPoseChange : int32_t {
    kOnFootShown,  // the standing parts show
    kOnFootHidden, // ... and go
    kLieShown,
    kLieHidden,
    kSitShown, // the crouch shows at (x, y)
    kSitHidden,
    kDieShown, // every other part goes and the dying pose shows
    kArmorShown,
    kArmorHidden,
};

// What a saved game keeps of the hero and a game read back takes again (world/save_fields.h
// lays both parts out in hero.dat): its place and box, the counters of its motion, its
// clocks and the ground under it.
struct HeroKept {
    long double X = 0, Y = 0;
    long double HalfHeight = 0, HalfWidth = 0;
    int32_t DieFrame = 0;
    int32_t CrawlFrames = 0;
    int32_t JumpStep = 0;
    int32_t StandCooldown = 0;
    uint32_t PoseTick = 0, DieTick = 0, FireTick = 0, JumpHoldTick = 0;
    int32_t ScrollDistance = 0; // tenths of a unit scrolled in this level
    int32_t LineOffset = 0;     // tenths of a unit left of the scroll line
    uint8_t Dying = 0, Falling = 0, Rising = 0, Lying = 0, CrawlReady = 0, JumpCrouch = 0,
            LandCrouch = 0;
    long double GroundY = 0;
    long double SupportLift = 0;
};

// What the saved game writes of the hero for its readers, but a game read back takes from
// the hero made anew: the parts' frames, the aim, the facing and the walk.
struct HeroShown {
    int32_t LegsFrame = 0;
    int32_t Aim = 0;
    int32_t WFrame = 0;
    int32_t LieFrame = 0;
    uint8_t FacingRight = 0;
    uint8_t Walking = 0, Crawling = 0;
};

class THero : public HeroKept, public HeroShown {
  public:
    explicit THero(World& program);
    THero(const THero&) = delete;
    THero& operator=(const THero&) = delete;

    // The hero as it starts, with its missile pools and flame; once per process.
    void BuildHero();
    // Every part (hidden ones too) goes where X, Y, the facing and the jump say: the view
    // is told where it placed them.
    void PlaceLayers();
    void SetAim(int32_t a);

    // Turns every part to face d (1 right, 0 left), with `alongside` (a frame that changes
    // with the turn); nothing when it already faces d.
    template <class Change> void Face(uint8_t d, Change alongside) {
        if (d == FacingRight) return;
        FacingRight = d;
        alongside();
    }
    void Face(uint8_t d) {
        Face(d, [] {});
    }

    // Standing, walking or in the air: the pose the on-foot parts show (not lying,
    // crouching or dying).
    bool OnFoot() const { return !Lying && !Dying && !JumpCrouch && !LandCrouch; }
    // The view is told the pose changed.
    void Pose(HeroPoseChange change, long double x = 0, long double y = 0);

    // Pose operations shared by movement and the level reset.
    void StartWalk(uint8_t d);
    void StandUp();
    void EndCrawl();
    // Standing still: every motion flag and counter back to its start value, legs at frame 1.
    void ResetMotion();
    // Every missile of the five pools free.
    void FreeMissiles();
    // For a new game, after the level was cleared: the clocks, charge, shots and flame of a
    // hero just built, so that the game plays as in a copy of the program that has played
    // nothing before it (the one that replays it).
    void StartAfresh();

    const uint32_t Serial; // see World::NewSerial
    std::vector<std::unique_ptr<TMissile>> MissilesA, MissilesB, MissilesC;
    std::vector<TFlameThrowlerMissile> Flames;
    std::vector<std::unique_ptr<TMissile>> MissilesE, MissilesS;
    uint8_t RecoilAim = 0;
    uint32_t ChargeTick = 0;
    int32_t Charge = 0;

    // Every missile of the five pools, in the order A, B, C, E, S (flames are particles).
    template <class F> void ForEachMissile(F f) {
        for (auto* pool : {&MissilesA, &MissilesB, &MissilesC, &MissilesE, &MissilesS})
            for (auto& m : *pool) f(*m);
    }

  private:
    World& P;
};
