// A run of the world view played in the game: the recording the view fetched plays on the
// program's own world as the watch mode plays one (P or Space pauses, F or Tab plays it four
// times faster, Esc leaves), the world's sounds and fires with it; at its end the verdict and
// the score stand over the world until Esc or Enter goes back to the view.
#pragma once

#include <cstdint>

class Shell;

// The state's enter step: the replay begins on a world as a new game has it, with the
// play keys of the recording.
void BeginWatchingRun(Shell& p, uint8_t from);
// Its keys and its frame: the replay's frames (none while paused, four when faster), the
// legend, and the end.
void WatchingRunKeys(Shell& p);
void DrawWatchingRun(Shell& p);
// After a restart the recording is gone: the view comes back.
void BackToWorldScores(Shell& p);
