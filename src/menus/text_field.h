// Typing into a short text field of the screens (the country, the high-score name).
#pragma once

#include <array>
#include <cstdint>

// What a clicked key did to a text field of at most ten characters.
enum class TypedKey { None, Letter, Backspace, Enter };
// A letter is appended (capital with Shift, small without) while the field has room;
// Backspace removes the last character; Enter is reported for the caller to end the
// edit. Digits, blanks and every other key are not typed.
TypedKey TypeKey(int code, bool shift, uint8_t& length, std::array<char, 10>& chars);
