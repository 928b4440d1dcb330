// Which maximize the game takes as the player's (it restarts the game in the other display
// mode): one that comes after the window has been seen in its normal state while it had
// the player's focus. A window manager that maximizes a window by itself does so as the
// window appears (a window nearly as large as the screen, a restored session, a tiling
// layout), before that; the window then simply stays maximized, its picture letterboxed.
// Once the player has had the window in its normal state, every later maximize is theirs.
#pragma once

namespace engine {

class MaximizeFilter {
  public:
    // After each window event, with the window's state at that time.
    void seen(bool focused, bool normal) {
        if (focused && normal) playerHasWindow_ = true;
    }
    bool playersMaximize() const { return playerHasWindow_; }

  private:
    bool playerHasWindow_ = false;
};

} // namespace engine
