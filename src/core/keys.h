// The keys the game reads, by DirectInput scan code, and the modifiers' bits (the readers of
// the keyboard are core/play_keys.h's).
#pragma once

namespace scan {
constexpr int Esc = 1, Backspace = 14, Tab = 15, P = 25, Enter = 28, LCtrl = 29, F = 33,
              LShift = 42, Z = 44, X = 45, RShift = 54, LAlt = 56, Space = 57, Pad0 = 82,
              RCtrl = 157, RAlt = 184, Pause = 197, Up = 200, Left = 203, Right = 205, Down = 208;
} // namespace scan

// Bits of the modifiers held: either key of a pair counts.
enum Modifier : int { modShift = 1, modAlt = 2, modCtrl = 4 };
