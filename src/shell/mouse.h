// The two mouse handlers, steps 2 and 3 of every frame: the cursor sprite follows the
// pointer, hovering selects the item under it, a click of the first button runs it.
//
// The engine reports the pointer in 0..1 across and down the game's 800 x 600 view,
// with the letterbox taken off, in a window as in full screen, so both modes map it to
// world units the same way: x = 32 * mouseX - 16, y = 12 - 24 * mouseY. A window's frame
// and caption are not part of the view. While the pointer is outside the window the
// engine gets no movement and no clicks, so the cursor stays where it was and nothing
// reacts, as the game expects.
#pragma once

class Shell;

// What TrackPointer saw in the previous frame.
struct PointerState {
    long double LastMouseX = 0, LastMouseY = 0;
};

struct WorldPoint {
    double x, y;
};

// The pointer in world units.
WorldPoint PointerPosition();

void TrackPointer(Shell& p);
void HandleClicks(Shell& p);
