// The head-up display: a panel, the energy bar, the weapon sign, the lives figure and the
// charge meter, each showing the texture its counter selects, and the level and score lines.
// The game's rules change the counters; ShowHudValues brings the pictures up to them once a
// frame: it swaps out the texture of the value a gauge showed and swaps in that of its
// counter now.
#pragma once

#include <cstdint>
#include <functional>

class World;

// Loads the panel and every texture table of the HUD slots (once per process).
void CreateHudTextures(World& P);
// Destroys and re-makes the HUD sprites (level start, restore); weapon A and charge 0.
// afterPanel runs once the panel is made (the level start advances its loading bar there).
void RecreateHud(World& P, const std::function<void()>& afterPanel = nullptr);

// Every gauge shows the texture of its counter's value.
void ShowHudValues(World& P);

// A counter and its picture together, as the level and its tests set them.
void ChangeEnergy(World& P, int32_t energy); // 0..5
void ChangeWeapon(World& P, int32_t weapon); // 1..5
void ChangeLives(World& P, int32_t lives);   // 1..9
void ChangeCharge(World& P, int32_t charge); // 0..10

// The last life is lost: the lives figure shows none left until a new game.
void ShowLastLifeLost(World& P);

// Swap out the shown picture and destroy the sprite; nothing when it is absent.
void DestroyEnergySprite(World& P);
void DestroyLivesSprite(World& P);

// The level and score lines, printed every frame of play.
void PrintHudLines(World& P);

// The sixteen pop-up and bonus pictures, in their slot order.
extern const char* const PopupTextureFiles[16];
