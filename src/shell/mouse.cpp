/*
 * Keeps the cursor sprite at the pointer and passes moves and first-button clicks to the current
 * state's handlers.
 */
#include "shell/mouse.h"

#include "shell/shell.h"
#include "shell/state_table.h"

namespace {

// Moves the cursor sprite to the pointer.
WorldPoint PlaceCursor(Shell& p) {
    const WorldPoint at = PointerPosition();
    iSpriteLocationSet(p.Assets.CursorSprite, {static_cast<float>(at.x), static_cast<float>(at.y)});
    return at;
}

} // namespace

WorldPoint PointerPosition() {
    const double mx = iMouseX(), my = iMouseY();
    // The middle of the view (0.5, 0.5) gives (0, 0), its top left corner (-16, 12).
    return {32 * mx - 16, 12 - 24 * my};
}

void TrackPointer(Shell& p) {
    const WorldPoint at = PlaceCursor(p);
    // A pointer at rest does not hover again, so it cannot undo a selection made since by other
    // means.
    if (at.x != p.Pointer.LastMouseX || at.y != p.Pointer.LastMouseY) {
        StateRowOf(p.GameState()).hover(p, at.x, at.y);
    }
    p.Pointer.LastMouseX = at.x;
    p.Pointer.LastMouseY = at.y;
}

void HandleClicks(Shell& p) {
    const WorldPoint at = PlaceCursor(p);
    if (!iMouseButtonClick(0)) return;
    StateRowOf(p.GameState()).click(p, at.x, at.y);
}
