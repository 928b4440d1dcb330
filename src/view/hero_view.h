// How the hero looks: a stack of sprite parts (two upper-body parts that follow the aim, the
// legs, and two parts bound to the ground under the hero) plus single-picture poses that
// stand in for the whole stack. Every part keeps one texture per frame and facing and shows
// the one of the hero's facing at its frame. Then the armor's glow, the pictures of the
// missiles and the muzzle flashes, and the flame thrower's particle systems.
#pragma once

#include "engine/engine.h"
#include "world/events.h"
#include "world/hero/hero.h"

#include <array>
#include <cstdint>
#include <vector>

class Stage;

// One element of the flame thrower: a particle system drawn along the flame.
struct FlameLook {
    Handle Particle = 0;
    Handle Emitter = 0;
    TVector3 Gravity;
};

struct HeroLook {
    uint32_t Serial = 0;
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
    // The picture each part shows now, by HeroLayer.
    std::array<Handle, 8> Shown{};
    // A sprite for each missile of the pools A, B, C, E and S.
    std::vector<Handle> MissilesA, MissilesB, MissilesC, MissilesE, MissilesS;
    std::vector<FlameLook> Flames;
    Handle MissileTexA = 0, MissileTexB = 0, MissileTexC = 0;
    std::array<Handle, 3> MissileTexE{}; // 1..2
    std::array<Handle, 6> MissileTexS{}; // 1..5
    Handle SplashABESprite = 0, SplashCSprite = 0;
    Handle SplashABETex = 0, SplashCTex = 0;
    Handle ArmorSprite = 0, ArmorTexture = 0;
};

// The look of the hero the world made, and its end.
HeroLook MakeHeroLook(Stage& p, const THero& hero);
void DropHeroLook(HeroLook& look);
// The look follows the hero: a new one when the world made the hero anew.
void FollowHero(Stage& p);

// The sprite of a part, the texture it shows of the hero now, and a texture of a facing
// and frame.
Handle SpriteOf(const HeroLook& look, HeroLayer layer);
Handle ShownTexture(const HeroLook& look, const THero& hero, HeroLayer layer);
Handle TextureOf(const HeroLook& look, HeroLayer layer, bool right, int32_t frame);

// Every part shows the picture of the hero's facing and frame; the missiles fly where the
// world has them.
void PlaceHero(Stage& p);
// The standing parts, when the hero stands.
void ShowHero(Stage& p);
void HideHero(Stage& p);
void SetHeroPriorities(Stage& p, int priority);
// A saved game's hero shows in the pose it was read back in.
void ShowRestoredHero(Stage& p);
// The hero was placed, took a pose, fired, recoiled, burnt or was hit; false for any other
// event.
bool ShowHeroEvent(Stage& p, const WorldEvent& e);
