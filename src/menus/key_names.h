// The names of the keys by DirectInput scan code, as the options screen shows them and
// letter typing uses them (letters are the capitals).
#pragma once

#include "core/settings.h"

#include <string>
#include <string_view>

// The key's name; empty for a code without one.
std::string_view KeyName(int scanCode);

// The hide key as the options and the help show it: its name, then "+SHIFT", "+ALT" and
// "+CTRL" for the modifiers it takes ("Q+ALT").
std::string HideKeyText(const TSettings& settings);

// The letter keys: Q..P, A..L, Z..M.
constexpr bool IsLetterKey(int code) {
    return (code >= 16 && code <= 25) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50);
}

// Keys that can hide the game: the digit row with minus, equals, Backspace and Tab, the
// letter rows with the brackets, and F1-F12.
constexpr bool IsBindableKey(int code) {
    return (code >= 2 && code <= 27) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50) ||
           (code >= 59 && code <= 69) || (code >= 87 && code <= 88);
}

// The name of a key that can play an action (core/controls.h): every named key above and
// the keys of play beyond them (arrows, modifiers, space, Enter, the keypad's 0, Pause).
// Empty for a key that cannot: Esc always leaves the screen and play.
std::string_view PlayKeyName(int scanCode);
