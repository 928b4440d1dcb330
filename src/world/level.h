// A level's life: its start behind the loading picture, the world's step in every frame of
// play, and the seam through which the frame dispatch reaches both.
#pragma once

#include <cstdint>
#include <span>

class Program;

// One piece of the level start's work, in the order the loading bar interleaves them.
enum class LevelStep : uint8_t {
    Render,      // draw a frame, so the bar is seen to move
    BarStep,     // the loading bar moves on by one picture
    Background1, // a background tile ...
    Background2,
    Background3,
    Background4,
    Foreground1, // ... a foreground tile
    Foreground2,
    Foreground3,
    Foreground4,
    Buildings,
    Props,
    Terrorists,
    Bonuses,
    Train,
};

// The work and the bar steps of a city or a train level's start, between the first frame
// and the player's ground line and HUD.
std::span<const LevelStep> LevelStartSteps(bool train);

// Raises the level number, builds the level while the loading bar moves from 1 to 10,
// rebuilds the HUD and shows the world. The loading picture is on screen when it is called.
void StartLevel(Program& P);
// One frame of play: the hero, the terrorists, the bonuses, then every sprite to its place.
void UpdateWorld(Program& P);
// A bonus ahead of the play field comes into play when it is scrolled this near.
constexpr long double BonusActivationX = 17;

// Puts StartLevel and UpdateWorld into the program's world seam.
void InstallLevels(Program& P);

// A new game begins as soon as the engine has started, as the main menu's Start begins one.
// Nothing when the program resumes something other than the main menu. The game begins at
// `firstLevel` (a testing aid for reaching later levels at once).
void StartGameAtLaunch(Program& P, int32_t firstLevel = 1);
