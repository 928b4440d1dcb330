// Typing into a short text field of the screens (the country, the high-score name).
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>

// The characters of a field: a length and at most ten characters, words of letters with
// one space between two of them (scores::CheckFieldText).
struct FieldText {
    uint8_t& length;
    std::array<char, 10>& chars;
};

// What typing did to a field.
enum class TypedKey { None, Letter, Backspace, Enter };

// One stroke typed into the field: each letter of its text is appended while the field has
// room (in the case it was typed in), and a space after a letter while a letter still fits
// after it; Backspace removes the last character; Enter is reported for the caller to end
// the edit. Digits and every other character are not typed.
TypedKey TypeStroke(const KeyStroke& stroke, FieldText field);

// The field as it is kept once its edit is over: a space typed last, with no word after
// it, goes.
void EndField(FieldText field);

// The typing of a field: each frame's strokes in the order the keys went down, up to an
// Enter. A key that was already held when the field opened types nothing until a frame
// has seen it let go: the aim key held as the game ends, or a key some systems repeat as
// presses of their own.
class TextField {
  public:
    // The field opens for typing: the keys held now are left out.
    void Open();
    // This frame's strokes into the field. Enter when a stroke or a pad's Enter ended the
    // edit; the strokes after it are not typed.
    TypedKey Type(FieldText field);

  private:
    std::array<bool, 256> held_{};
};
