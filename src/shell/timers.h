// The main form's seven timers, counted from frame ticks: Timer1..Timer4 close the form
// 100 ms after an interrupt stopped the engine, Timer5 ends the level caption, Timer6 the
// death wait and Timer7 the game-over picture.
#pragma once

#include <cstdint>

class Shell;

// Timer1..Timer7, counted from the current frame.
void EnableTimer(Shell& p, int timer);
void DisableTimer(Shell& p, int timer);

// Fires every enabled timer whose interval has passed by `now`; called between frames.
void RunTimers(Shell& p, uint32_t now);

// Whether the form closed for a new copy of the program to start (a closing interrupt).
bool StartsANewCopy(const Shell& p);
