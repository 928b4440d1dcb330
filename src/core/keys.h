// The keys the game reads, by DirectInput scan code, and small readers of the keyboard that
// every floor above the engine shares.
#pragma once

namespace scan {
constexpr int Esc = 1, Backspace = 14, Tab = 15, P = 25, Enter = 28, LCtrl = 29, F = 33,
              LShift = 42, Z = 44, X = 45, RShift = 54, LAlt = 56, Space = 57, Pad0 = 82,
              RCtrl = 157, RAlt = 184, Pause = 197, Up = 200, Left = 203, Right = 205, Down = 208;
} // namespace scan

// Bits of the modifiers held: either key of a pair counts.
enum Modifier : int { modShift = 1, modAlt = 2, modCtrl = 4 };

// The modifiers held now.
int ModifierSet();
// The lowest scan code that went down this frame, 0 when none: typing and key binding
// take only this one, so two keys pressed in the same frame count once.
int LowestClickedKey();
// A key of either of the two went down this frame.
bool EitherClicked(int a, int b);
