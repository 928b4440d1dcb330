// The head-up display: a panel, the energy bar, the weapon sign, the lives figure and the
// charge meter, each showing the texture its counter selects, and the level and score lines.
// A counter and its picture change together: swap out the shown texture, change the
// counter, swap in the texture of the new value.
#pragma once

#include <cstdint>
#include <functional>

class Program;

// Loads the panel and every texture table of the HUD slots (once per process).
void CreateHudTextures(Program& P);
// Destroys and re-makes the HUD sprites (level start, restore); weapon A and charge 0.
// afterPanel runs once the panel is made (the level start advances its loading bar there).
void RecreateHud(Program& P, const std::function<void()>& afterPanel = nullptr);

void ChangeEnergy(Program& P, int32_t energy); // 0..5
void ChangeWeapon(Program& P, int32_t weapon); // 1..5
void ChangeLives(Program& P, int32_t lives);   // 1..9
void ChangeCharge(Program& P, int32_t charge); // 0..10

// Swap out the shown picture and destroy the sprite; nothing when it is absent.
void DestroyEnergySprite(Program& P);
void DestroyLivesSprite(Program& P);

// The level and score lines, printed every frame of play.
void PrintHudLines(Program& P);

// The sixteen pop-up and bonus pictures, in their slot order.
extern const char* const PopupTextureFiles[16];
