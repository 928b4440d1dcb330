// The card a watched recording ends on, in the dialogs' style: the dialog's box, what the
// replay found and the score it ended at, and "Watch Again?" with YES and NO (Enter answers
// the lit one, YES first; Esc is NO).
#pragma once

#include "engine/engine.h"
#include "menus/exit_menu.h"

#include <array>
#include <cstdint>
#include <string>

class WatchEndCard {
  public:
    enum Choice : uint8_t { Again = 1, Leave = 2 };

    // The card's sprites, hidden, in front of the world (once the engine has started).
    void MakeSprites();
    void Show();
    void Hide();
    bool Shown() const { return shown_; }
    // Left, Right, Up or Down: the other button.
    void Toggle() { selected_ = selected_ == Again ? Leave : Again; }
    Choice Selected() const { return selected_; }
    // Its texts for this frame (after the screen's others) and the buttons' lights.
    void Draw(const std::string& verdict, bool verified, int32_t score, Handle font);

    DialogSprites Sprites;

  private:
    std::array<Handle, 5> All() const {
        return {Sprites.frame, Sprites.yes, Sprites.no, Sprites.yesLit, Sprites.noLit};
    }

    Choice selected_ = Again;
    bool shown_ = false;
    float yesLight_ = 1, noLight_ = 0;
};
