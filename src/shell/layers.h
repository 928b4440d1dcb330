// What is on screen in a state, as layers: the menu background, the main menu's column, a
// side screen, the dialog, the entry form, the world, the game-over picture, the loading
// picture and the cursor. The door shows the layers the entered state has and the state
// left had not, and hides the ones it had and the entered state has not.
#pragma once

#include <cstdint>

class Shell;

enum Layer : uint16_t {
    lyMenuBackground = 1 << 0,
    lyMainMenu = 1 << 1,
    lyOptions = 1 << 2,
    lyControls = 1 << 3,
    lyHelp = 1 << 4,
    lyTable = 1 << 5,
    lyDialog = 1 << 6,         // the dialog's box and its lines
    lyDialogButtons = 1 << 12, // its Yes and No
    lyEntryForm = 1 << 7,
    lyWorld = 1 << 8,    // the world's sprites and the HUD; the menu background without one
    lyGameOver = 1 << 9, // the game-over picture
    lyLoading = 1 << 10, // the next level's loading picture and its bar at the first step
    lyCursor = 1 << 11,
    lyStartChoice = 1 << 13, // the choice after START's two buttons (in the dialog's box)
    lyDailyWait = 1 << 14,   // its spinner while the daily game is asked for
    lyWorldScores = 1 << 15, // the world view
};

// The layers the program shows in a state.
uint16_t LayersOf(const Shell& p, uint8_t state);

// Hides what is in `from` and not in `to`, then shows what is in `to` and not in `from`.
void ChangeLayers(Shell& p, uint16_t from, uint16_t to);
