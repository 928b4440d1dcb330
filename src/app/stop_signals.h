// SIGINT and SIGTERM (Ctrl+C, a logout, a service manager) end the program between frames,
// through the same close as the Exit item, so that no file is left half written.
#pragma once

// Holds both signals back in the calling thread and every thread it starts later; called
// first in main, before any thread exists.
void HoldStopSignals();
// True when one of them arrived since the last call (it is taken).
bool TakeStopSignal();
