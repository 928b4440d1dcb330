// The caret of a line being typed: a thin upright bar just after the text, so that it
// cannot be read as one of the letters typed.
#pragma once

#include "engine/engine.h"

#include <string>

class TextCaret {
  public:
    // A hidden bar in front of the screen's other sprites of the given priority.
    void Make(int priority = 1);
    // After the text as iPrint puts it at `at` (its top-left) with the scale and spacing
    // 0.1; shown while `on`, hidden otherwise.
    void Place(bool on, const std::string& text, TVector2 at, TVector2 scale, Handle font);
    void Hide();

    Handle Sprite = 0;
};
