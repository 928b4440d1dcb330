// A level's life: its start behind the loading picture and the world's step in every frame
// of play, which ends in what the shell must do next.
#pragma once

#include "core/game_number.h"
#include "world/hero/hero_control.h"

#include <cstdint>
#include <functional>
#include <span>

class World;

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

// A new game begins, at the level after the one the world stands at: its seed is derived
// from a player's game number (world/game_origin.h), or for a game of no player drawn, and
// its recording starts, at `tick` on the game's clock.
void BeginRun(World& P, uint32_t tick, const GameOrigin& origin = {});

// What shows a level as it is built: called after each step of its start, the work and the
// bar steps alike (see LevelStartSteps).
using LevelShown = std::function<void(LevelStep)>;

// Raises the level number and builds the level at `tick`: its scenery, its objects, the
// hero on its ground line with weapon A, no charge and no armor.
void StartLevel(World& P, uint32_t tick, const LevelShown& shown = {});

// What a frame of play ended in.
enum class WorldOutcome : uint8_t {
    Playing,   // the level goes on
    LevelDone, // the hero reached its end: the level is cleared, the next one comes
    LifeLost,  // the hero died with a life left: the level is cleared to be played again
    GameOver,  // the hero died with his last life: the world stands still
};

// One frame of play at `tick` with the play actions held then (RunAction bits): the hero,
// the terrorists, the bonuses, every sprite to its place and the HUD's pictures to the
// counters.
WorldOutcome UpdateWorld(World& P, uint32_t tick, uint8_t actions);

// What the level makes of the hero's report: at the level's end the level is cleared; once
// the dying animation has run out, another try at the level or the game's end.
WorldOutcome FollowHero(World& P, HeroStep step);
// How long the level's caption stays before the next level is built, and the death wait and
// the game-over picture after the last life's end, in milliseconds of frame ticks: a wait is
// over after the first frame whose tick is that far past the frame that began it.
constexpr uint32_t kCaptionMs = 2000, kDeathWaitMs = 1000, kGameOverMs = 2000;
constexpr bool WaitOver(uint32_t began, uint32_t now, uint32_t ms) {
    return now - began >= ms;
}

// A bonus ahead of the play field comes into play when it is scrolled this near.
constexpr long double BonusActivationX = 17;
