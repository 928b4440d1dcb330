// Keys, hover and clicks of each screen, by state. The keyboard and mouse handlers of
// core/ find these through their state tables; the hit areas sit beside them.
#pragma once

class Program;

// Keys (after the global keys), one handler per state.
void MainMenuKeys(Program& p);
void OptionsKeys(Program& p);
void CountryEditKeys(Program& p);
void KeyWaitKeys(Program& p);
void ControlsKeys(Program& p);
void ControlsKeyWaitKeys(Program& p);
void HelpKeys(Program& p);
void DialogKeys(Program& p); // the five dialog states with buttons
void HighScoresKeys(Program& p);
void EntryFormKeys(Program& p);
void EntryNameKeys(Program& p);
void EntryCountryKeys(Program& p);

// Pointer at (x, y) in world units. Hover runs when the pointer has moved; a click when
// the first button went down this frame.
void MainMenuHover(Program& p, double x, double y);
void MainMenuClick(Program& p, double x, double y);
void OptionsHover(Program& p, double x, double y);
void OptionsClick(Program& p, double x, double y);
void ControlsHover(Program& p, double x, double y);
void ControlsClick(Program& p, double x, double y);
void HelpHover(Program& p, double x, double y);
void HelpClick(Program& p, double x, double y);
// The table's two buttons and the main-menu items beside it.
void HighScoresHover(Program& p, double x, double y);
void HighScoresClick(Program& p, double x, double y);
void EntryFormHover(Program& p, double x, double y); // the three entry states
void EntryFormClick(Program& p, double x, double y);
void DialogHover(Program& p, double x, double y);
void DialogClick(Program& p, double x, double y);

// Abandons the high-score entry: back to the main menu with a new game.
void AbandonEntry(Program& p);
