// The keyboard as the engine reads it, and the play keys and loudness levels
// (core/controls.h) at work on the engine: read from its keyboard, handed to its mixer and
// its pads.
#pragma once

#include "core/controls.h"
#include "core/keys.h"

namespace engine {
class Engine;
}

// The modifiers held now.
int ModifierSet();
// The lowest scan code that went down this frame, 0 when none: typing and key binding
// take only this one, so two keys pressed in the same frame count once.
int LowestClickedKey();
// A key of either of the two went down this frame.
bool EitherClicked(int a, int b);

// Whether a key of the action is held / went down this frame.
bool ActionHeld(const TControls& c, ControlAction action);
bool ActionClicked(const TControls& c, ControlAction action);

// Hands the loudness levels to the engine.
void ApplyVolumes(engine::Engine& e, const TControls& c);
// Tells the engine which key each pad input stands for: in play the actions' first keys,
// elsewhere the menus' keys (A Enter, B Esc, d-pad and stick arrows).
void ApplyPadKeys(engine::Engine& e, const TControls& c, bool play);
