// The hero: a stack of sprite layers (two upper-body layers that follow the aim, the legs,
// and two layers bound to the ground under the hero) plus single-picture poses that stand
// in for the whole stack. Every layer keeps one texture per frame and facing and shows the
// one of the current facing at its frame.
#pragma once

#include "engine/engine.h"
#include "world/hero/missile.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class World;

// One element of the flame thrower: a particle system drawn along the flame.
struct TFlameThrowlerMissile {
    void Build();

    Handle Particle = 0;
    Handle Emitter = 0;
    TVector3 Gravity;
    long double TurnRate = 0; // radians per frame toward the aim
    long double Reach = 0;    // distance along the flame
    long double FlameX = 0, FlameY = 0;
    long double FlameHalfHeight = 0, FlameHalfWidth = 0;
    long double FlameAngle = 0;
};

// The rows of the layer table in hero.cpp, in this order.
enum class HeroLayer { B, W, S, BSh, Sh, Lie, Sit, Die };

class THero {
  public:
    explicit THero(World& program) : P(program) {}
    THero(const THero&) = delete;
    THero& operator=(const THero&) = delete;

    // Creates every engine object of the hero; once per process.
    void BuildHero();
    // Puts every layer (hidden ones too) where X, Y, the facing and the jump say.
    void PlaceLayers();
    void SetAim(int32_t a);

    // The sprite of a layer, the texture it shows now, and a texture of a facing and frame.
    Handle SpriteOf(HeroLayer layer) const;
    Handle ShownTexture(HeroLayer layer) const;
    Handle TextureOf(HeroLayer layer, bool right, int32_t frame) const;
    int32_t FrameOf(HeroLayer layer) const;

    // Changes the frame of the given layers with the swap-out / swap-in pair around it.
    template <class Change> void Retexture(std::initializer_list<HeroLayer> layers, Change change) {
        for (HeroLayer l : layers) iSpriteTextureSwap(SpriteOf(l), ShownTexture(l));
        change();
        for (HeroLayer l : layers) iSpriteTextureSwap(SpriteOf(l), ShownTexture(l));
    }
    // Turns every layer and pose to face d (1 right, 0 left), with `alongside` (a frame
    // that changes with the turn) inside the same swap; nothing when it already faces d.
    template <class Change> void Face(uint8_t d, Change alongside) {
        if (d == FacingRight) return;
        Retexture({HeroLayer::B, HeroLayer::W, HeroLayer::S, HeroLayer::BSh, HeroLayer::Sh,
                   HeroLayer::Lie, HeroLayer::Sit, HeroLayer::Die},
                  [&] {
                      FacingRight = d;
                      alongside();
                  });
    }
    void Face(uint8_t d) {
        Face(d, [] {});
    }

    // Standing, walking or in the air: the pose the on-foot layers show (not lying,
    // crouching or dying).
    bool OnFoot() const { return !Lying && !Dying && !JumpCrouch && !LandCrouch; }
    void ShowOnFoot();
    void HideOnFoot();

    // Pose operations shared by movement and the level reset.
    void StartWalk(uint8_t d);
    void StandUp();
    void EndCrawl();
    // Standing still: every motion flag and counter back to its start value, legs at frame 1.
    void ResetMotion();
    // Every missile of the five pools free and hidden.
    void FreeMissiles();
    // For a new game, after the level was cleared: the clocks, charge, shots and flame of a
    // hero just built, so that the game plays as in a copy of the program that has played
    // nothing before it (the one that replays it).
    void StartAfresh();

    Handle BSprite = 0, WSprite = 0, SSprite = 0, LieSprite = 0, SitSprite = 0, DieSprite = 0;
    // Indexed by frame: entry 0 is unused.
    std::array<Handle, 6> BTexL{}, BTexR{};
    std::array<Handle, 6> WTexL{}, WTexR{};
    std::array<Handle, 8> STexL{}, STexR{};
    std::array<Handle, 3> LieTexL{}, LieTexR{};
    Handle SitTexL = 0, SitTexR = 0;
    std::array<Handle, 5> DieTexL{}, DieTexR{};
    Handle BShSprite = 0, ShSprite = 0;
    std::array<Handle, 6> BShTexL{}, BShTexR{};
    std::array<Handle, 8> ShTexL{}, ShTexR{};
    std::vector<std::unique_ptr<TMissile>> MissilesA, MissilesB, MissilesC;
    std::vector<TFlameThrowlerMissile> Flames;
    std::vector<std::unique_ptr<TMissile>> MissilesE, MissilesS;
    Handle MissileTexA = 0, MissileTexB = 0, MissileTexC = 0;
    std::array<Handle, 3> MissileTexE{}; // 1..2
    std::array<Handle, 6> MissileTexS{}; // 1..5
    Handle SplashABESprite = 0, SplashCSprite = 0;
    Handle SplashABETex = 0, SplashCTex = 0;
    Handle ArmorSprite = 0;
    uint8_t RecoilAim = 0;
    uint32_t ChargeTick = 0;
    int32_t Charge = 0;
    long double X = 0, Y = 0;
    long double HalfHeight = 0, HalfWidth = 0;
    int32_t LegsFrame = 0;
    int32_t Aim = 0;
    int32_t DieFrame = 0;
    int32_t WFrame = 0;
    int32_t LieFrame = 0;
    int32_t CrawlFrames = 0;
    int32_t JumpStep = 0;
    int32_t StandCooldown = 0;
    uint8_t FacingRight = 0;
    uint32_t PoseTick = 0, DieTick = 0, FireTick = 0, JumpHoldTick = 0;
    int32_t ScrollDistance = 0; // tenths of a unit scrolled in this level
    int32_t LineOffset = 0;     // tenths of a unit left of the scroll line
    uint8_t Walking = 0, Dying = 0, Crawling = 0, Falling = 0, Rising = 0, Lying = 0,
            CrawlReady = 0, JumpCrouch = 0, LandCrouch = 0;
    long double GroundY = 0;
    long double SupportLift = 0;

    // Every missile of the five pools, in the order A, B, C, E, S (flames are particles).
    template <class F> void ForEachMissile(F f) {
        for (auto* pool : {&MissilesA, &MissilesB, &MissilesC, &MissilesE, &MissilesS})
            for (auto& m : *pool) f(*m);
    }

  private:
    World& P;
};
