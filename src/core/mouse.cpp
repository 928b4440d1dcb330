/*
 * Moves the cursor sprite with the pointer and passes hovers and clicks to the current state's
 * handlers, looked up in one table. TrackPointer and HandleClicks both convert the pointer to
 * world units and place the cursor first, so it follows the pointer in states without a row too;
 * those states get no hover or click calls.
 */
#include "core/mouse.h"

#include "core/program.h"
#include "menus/menu_input.h"

namespace {

using PointerHandler = void (*)(Program&, double, double);

struct StatePointer {
    uint8_t state;
    PointerHandler hover, click;
};

constexpr StatePointer kStatePointer[] = {
    {gsMainMenu, MainMenuHover, MainMenuClick},
    {gsOptions, OptionsHover, OptionsClick},
    {gsOptionsCountryEdit, OptionsHover, OptionsClick},
    {gsOptionsKeyWait, OptionsHover, OptionsClick},
    {gsHelp, HelpHover, HelpClick},
    {gsHighScores, HighScoresHover, HighScoresClick},
    {gsConfirmExitGame, DialogHover, DialogClick},
    {gsConfirmClearScores, DialogHover, DialogClick},
    {gsConfirmExitToMenu, DialogHover, DialogClick},
    {gsConfirmSendResult, DialogHover, DialogClick},
    {gsConnectFailed, DialogHover, DialogClick},
};

const StatePointer* RowOf(uint8_t state) {
    for (const StatePointer& row : kStatePointer)
        if (row.state == state) return &row;
    return nullptr;
}

// Moves the cursor sprite to the pointer.
WorldPoint PlaceCursor(Program& p) {
    const WorldPoint at = PointerPosition();
    iSpriteLocationSet(p.Shell.CursorSprite, {static_cast<float>(at.x), static_cast<float>(at.y)});
    return at;
}

} // namespace

WorldPoint PointerPosition() {
    const double mx = iMouseX(), my = iMouseY();
    // Maps 0..1 to x -16..16 and y 12..-12, flipping y because the mouse counts downward: (0.5,
    // 0.5) gives (0, 0) and (1, 1) gives (16, -12).
    return {32 * mx - 16, 12 - 24 * my};
}

void TrackPointer(Program& p) {
    const WorldPoint at = PlaceCursor(p);
    // A resting pointer causes no hover calls, even when the state has changed beneath it.
    if (at.x != p.Pointer.LastMouseX || at.y != p.Pointer.LastMouseY) {
        if (const StatePointer* row = RowOf(p.GameState); row && row->hover)
            row->hover(p, at.x, at.y);
    }
    p.Pointer.LastMouseX = at.x;
    p.Pointer.LastMouseY = at.y;
}

void HandleClicks(Program& p) {
    const WorldPoint at = PlaceCursor(p);
    if (!iMouseButtonClick(0)) return;
    if (const StatePointer* row = RowOf(p.GameState); row && row->click) row->click(p, at.x, at.y);
}
