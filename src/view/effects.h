// What the rules' hits and sounds look and sound like: the world's sounds, silent while the
// player has sound effects off; the hero and a terrorist flashing as they are hit, sparks
// where a shot meets a prop, and the view shaking on explosions and on the hero's hits while
// the player has "Screen shake" on. Presentation alone: the sparks' spread is the engine's
// own, and nothing here is read back by the rules.
#pragma once

#include "engine/engine.h"
#include "world/events.h"

class Stage;

// The sparks of every impact: one particle system of the world's, with its emitter.
struct HitSparks {
    Handle System = 0, Emitter = 0;
};

// Once, as the world is made.
void MakeHitSparks(Stage& p);
// With the world's sprites.
void ShowHitSparks(Stage& p);
void HideHitSparks(Stage& p);

// Plays the sound from its start, once or, with loops -1, repeating until stopped.
void PlayEffect(Stage& p, Handle sound, int loops = 0);
// Starts a repeating sound unless it is already going.
void KeepEffectLooping(Stage& p, Handle sound);
// The handle of one of the world's sounds (made at the engine's start).
Handle SoundOf(const Stage& p, WorldSound sound);

// A sound, a hit or an impact the rules told of; false for any other event.
bool ShowEffect(Stage& p, const WorldEvent& e);
