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

// Whether the state is one of a game or of its end, which ending the program must not lose.
bool GameIsOn(uint8_t state);
// The program is about to end while a game or its end is on (the window closed, a stop
// signal): what a restart keeps, for the next start to resume, with play paused so that
// a player who comes back days later is not thrown into a fight. A level about to be
// built is built first and kept paused too. Nothing when no game is on.
void KeepForNextStart(Shell& p);
// A copy that a restart started hidden is closed before the player brought it back: the
// restart record it read, and the result beside it, stay for the next start (play resumes
// paused); with no game on they go.
void LeaveHiddenCopy(Shell& p);
// The engine has started with the restart record: a game it brought back keeps the record,
// and the saved game and the files beside it, until the game is saved again or ends, so a
// crash or a kill in between brings it back once more at the next start (that one the
// player's own, play paused, no page opened again). With no game on, they go.
void KeepResumedGame(Shell& p);
// A state entered while a resumed game keeps its record: the record follows the game's end
// from screen to screen, so that a crash there comes back to where the end stands and
// nothing of it (the result stored, a submission answered) happens twice; once the game has
// ended as games end (back in the menus), nothing of it is resumed any more.
void FollowResumedGame(Shell& p, uint8_t entered);
// At each frame: while a resumed game's result is being sent, the submission that went out
// is kept beside its record, so that a crash before the answer sends that one again, not a
// second.
void KeepResumedSubmission(Shell& p);
