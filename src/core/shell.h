// What the game below the shell asks of the main form: its timers, the music, the
// interrupt that stops the engine for a restart or the end, and the writes of the settings
// and restart files. Declared here so that no floor under src/app includes the shell; the
// shell (src/app) implements every one of them.
#pragma once

#include "core/settings.h"

#include <cstdint>
#include <string>

class Program;

// "1" the menu track, "2" the game track; nothing when music is off.
void PlayMusic(Program& p, const std::string& track);
// Stops both tracks, whatever the track named.
void StopMusic(Program& p, const std::string& track);

// Kind 1 hide in full screen, 2 display-mode change, 3 quit, 4 open a web page from full
// screen: the engine stops and the timer of that number closes the form 100 ms later.
void Interrupt(Program& p, int kind);

// Timer1..Timer7 of the form, counted from the current frame.
void EnableTimer(Program& p, int timer);
void DisableTimer(Program& p, int timer);

// Writes a settings record to data/settings.dat. False (with a line on standard error)
// when it could not be written.
bool WriteSettings(Program& p, const TSettings& s);
// StartShown := shown, SavedState := GameState, SavedInMenus := InMenus, then the
// record as it stands is written to data/boss.dat.
bool WriteRestartRecord(Program& p, uint8_t shown);
// The record as it stands (the web items set their own bytes first).
bool WriteRestartRecordFile(Program& p);
