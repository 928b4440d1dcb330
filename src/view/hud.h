// The head-up display: a panel, the energy bar, the weapon sign, the lives figure and the
// charge meter, each showing the texture its counter selects, and the level and score lines.
// The rules change the counters; ShowHudValues brings the pictures up to them as the world
// is drawn: it swaps out the texture of the value a gauge showed and swaps in that of its
// counter now. The pictures the missiles, pop-ups and bonuses share are loaded with the HUD's.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class Stage;

// The counter value each HUD gauge shows (kNone while it has no sprite).
struct HudShown {
    static constexpr int32_t kNone = -1;
    int32_t Energy = kNone, Weapon = kNone, Lives = kNone, Charge = kNone;
};

struct HudView {
    Handle PanelTexture = 0;
    Handle NoLivesTexture = 0; // the lives figure once the last life is lost
    // By counter value; entries outside a counter's range are 0.
    std::array<Handle, 6> EnergyTextures{};     // 0..5
    std::array<Handle, 6> WeaponSignTextures{}; // 1..5
    std::array<Handle, 10> LivesTextures{};     // 1..9
    std::array<Handle, 11> ChargeTextures{};    // 0..10
    // Shared by the terrorists' missiles (by kind 1..7) and by the pop-ups and bonuses.
    std::array<Handle, 8> TerrMissileTextures{};
    std::array<Handle, 16> PopupTextures{};
    Handle PanelSprite = 0, EnergySprite = 0, WeaponSignSprite = 0, LivesSprite = 0,
           ChargeSprite = 0;
    HudShown Shown;
    // The last life is lost: the HUD shows no life left, while the counter keeps the last
    // one for the rules and the saved game.
    bool LastLifeLost = false;

    // The texture of a counter's value; 0 outside its range.
    Handle EnergyTexture(int energy) const { return At(EnergyTextures, 0, 5, energy); }
    Handle WeaponSignTexture(int weapon) const { return At(WeaponSignTextures, 1, 5, weapon); }
    Handle LivesTexture(int lives) const {
        return lives == 0 ? NoLivesTexture : At(LivesTextures, 1, 9, lives);
    }
    Handle ChargeTexture(int charge) const { return At(ChargeTextures, 0, 10, charge); }
    Handle TerrMissileTexture(int kind) const { return At(TerrMissileTextures, 1, 7, kind); }
    Handle PopupTexture(int i) const { return At(PopupTextures, 0, 15, i); }

  private:
    template <size_t N> static Handle At(const std::array<Handle, N>& t, int lo, int hi, int v) {
        return v < lo || v > hi ? 0 : t[static_cast<size_t>(v)];
    }
};

// Loads the panel and every texture table of the HUD, and the pictures the missiles, pop-ups
// and bonuses share (once per process).
void CreateHudTextures(Stage& p);
// Destroys and re-makes the HUD sprites (level start, restore). afterPanel runs once the
// panel is made (the level start advances its loading bar there).
void RecreateHud(Stage& p, const std::function<void()>& afterPanel = nullptr);

// Every gauge shows the texture of its counter's value.
void ShowHudValues(Stage& p);
void ShowHud(Stage& p);
void HideHud(Stage& p);

// A counter and its picture together, as the tests set them.
void ChangeEnergy(Stage& p, int32_t energy); // 0..5
void ChangeWeapon(Stage& p, int32_t weapon); // 1..5
void ChangeLives(Stage& p, int32_t lives);   // 1..9
void ChangeCharge(Stage& p, int32_t charge); // 0..10

// The last life is lost: the lives figure shows none left until a new game.
void ShowLastLifeLost(Stage& p);

// Swap out the shown picture and destroy the sprite; nothing when it is absent.
void DestroyEnergySprite(Stage& p);
void DestroyLivesSprite(Stage& p);

// The level and score lines, printed every frame of play.
void PrintHudLines(Stage& p);
// A word in the panel on the kind of game played (a daily run's); nothing when empty.
void PrintHudMark(Stage& p, const std::string& mark);

// The sixteen pop-up and bonus pictures, in their order.
extern const char* const PopupTextureFiles[16];
