// The player's files the screens and the shell write as the game goes: the settings, the
// play keys, and the restart record with the finished game's result beside it.
#pragma once

#include "core/settings.h"

#include <cstdint>
#include <string>

class Screens;

// Writes a settings record to data/settings.dat: while the hide key keeps the game silent
// the player's own sound settings go there, and the display mode forced for this run does
// not replace the stored one. False (with a line on standard error) when it could not be
// written.
bool WriteSettings(Screens& p, const TSettings& s);
// data/controls.dat from the program's play keys and loudness levels.
bool WriteControls(Screens& p);

// StartShown := shown, SavedState := GameState, SavedInMenus := InMenus, then the result
// beside it where the game's end needs it (see KeepsFinishedResult), the submission that
// may have reached the service (see SubmissionOnItsWay) and the record as it stands to
// data/boss.dat. Each file is written whatever became of the others; false when any could
// not be.
bool WriteRestartRecord(Screens& p, uint8_t shown);
// The record as it stands (the web items set their own bytes first).
bool WriteRestartRecordFile(Screens& p);

// A web page opened from the menus: the desktop's opener is started, and a windowed game
// goes down once the opener is seen to work (FollowPageOpening); in full screen the engine
// cannot give way to a browser, so the program restarts and the new copy opens the page the
// record's flag names.
void OpenPageFromTheGame(Screens& p, const std::string& url, uint8_t TRestartRecord::*flag);
// The page opened for the player; with goDown, the window goes down once the opener works.
// An opener that cannot start, or that ends in failure, leaves the game where it is with a
// notice that says so.
void OpenPageFollowed(Screens& p, const std::string& url, bool goDown);
// Each frame: the opener is seen to work once it ends well or has run a moment (it waits
// for the browser it started), or to fail.
void FollowPageOpening(Screens& p);

// Whether a restart now keeps the result beside the record: in a state of the game's end
// that saves no world, or with no world to save.
bool KeepsFinishedResult(const Screens& p);
// Read back by the restarted copy: the score, the entry position and the name line as they
// were. False when the file is missing or damaged (set aside as .bad).
bool LoadFinishedResult(Screens& p);
// The submission a restart broke off, into PendingSubmission. A file that holds anything
// but a submission as the encoder writes it is set aside as .bad.
void LoadPendingSubmission(Screens& p);
// The restart record and the files beside it are gone once the engine has started with
// them: left behind, they would bring every later start back into their state.
void ForgetRestartFiles(Screens& p);
