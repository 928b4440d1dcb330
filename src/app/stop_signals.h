// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a logout or shutdown, a closed terminal) end the
// program between frames, keeping a game in progress for the next start, so that no file is
// left half written and no run is lost.
#pragma once

// Holds both signals back in the calling thread and every thread it starts later; called
// first in main, before any thread exists.
void HoldStopSignals();
// True when one of them arrived since the last call (it is taken).
bool TakeStopSignal();
