// The keyboard handler, the first step of every frame: the keys that work in every state
// (the hide key, Alt+Tab, Alt+Enter), then the keys of the current state, found in its
// row of the state table (shell/state_table.cpp).
#pragma once

class Shell;
class Screens;

void HandleKeys(Shell& p);

// Keys of play: Esc asks to leave for the menu, Pause pauses and resumes.
void PlayingKeys(Shell& p);
void PausedKeys(Shell& p);

// The set the hide key needs, from the settings' three flags.
int HideKeyModifiers(const Screens& p);

// Minimizes the windowed game with its sound suspended, or restarts the full-screen game
// minimized.
void HideTheGame(Shell& p);
