// What the shell keeps before the program restarts itself (Alt+Enter, maximize, the hide key
// in full screen), for the new copy to carry on from.
#pragma once

#include <cstdint>

class Shell;

// The saved game, with the high-score entry under way kept beside the world. False when
// there is no world or it could not be written.
bool SaveGameInProgress(Shell& p);
// The restart record (shown: the new copy opens shown, not minimized), and the saved game
// when a game is in progress.
void KeepForRestart(Shell& p, uint8_t shown);
// Restarts in the other display mode with the state and a game in progress kept.
void RestartInOtherMode(Shell& p);
