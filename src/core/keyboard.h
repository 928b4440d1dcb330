// The keyboard handler, the first step of every frame: the keys that work in every state
// (the hide key, Alt+Tab, Alt+Enter), then the keys of the current state, found in its
// row of the state table (core/game_states.cpp).
#pragma once

#include <array>
#include <cstdint>

class Program;

// DirectInput scan codes the handlers read.
namespace scan {
constexpr int Esc = 1, Backspace = 14, Tab = 15, Enter = 28, LCtrl = 29, LShift = 42, RShift = 54,
              LAlt = 56, RCtrl = 157, RAlt = 184, Pause = 197, Up = 200, Left = 203, Right = 205,
              Down = 208;
} // namespace scan

// Bits of the modifiers held: either key of a pair counts.
enum Modifier : int { modShift = 1, modAlt = 2, modCtrl = 4 };

void HandleKeys(Program& p);

// Keys of play: Esc asks to leave for the menu, Pause pauses and resumes.
void PlayingKeys(Program& p);
void PausedKeys(Program& p);

// The modifiers held now.
int ModifierSet();
// The set the hide key needs, from the settings' three flags.
int HideKeyModifiers(const Program& p);
// The lowest scan code that went down this frame, 0 when none: typing and key binding
// take only this one, so two keys pressed in the same frame count once.
int LowestClickedKey();

// What a clicked key did to a text field of at most ten characters.
enum class TypedKey { None, Letter, Backspace, Enter };
// A letter is appended (capital with Shift, small without) while the field has room;
// Backspace removes the last character; Enter is reported for the caller to end the
// edit. Digits, blanks and every other key are not typed.
TypedKey TypeKey(int code, bool shift, uint8_t& length, std::array<char, 10>& chars);

// Minimizes the windowed game with its sound suspended, or restarts the full-screen game
// minimized.
void HideTheGame(Program& p);
