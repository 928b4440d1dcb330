// Keys, hover and clicks of each screen, by state. The keyboard and mouse handlers of
// core/ find these through their state tables; the hit areas sit beside them.
#pragma once

class Screens;

// Keys (after the global keys), one handler per state.
void MainMenuKeys(Screens& p);
void OptionsKeys(Screens& p);
void CountryEditKeys(Screens& p);
void KeyWaitKeys(Screens& p);
void ControlsKeys(Screens& p);
void ControlsKeyWaitKeys(Screens& p);
void HelpKeys(Screens& p);
void DialogKeys(Screens& p); // the five dialog states with buttons
void HighScoresKeys(Screens& p);
void WorldScoresKeys(Screens& p);
void StartChoiceKeys(Screens& p);
void DailyWaitKeys(Screens& p);
void EntryFormKeys(Screens& p);
void EntryNameKeys(Screens& p);
void EntryCountryKeys(Screens& p);
void NameTakenKeys(Screens& p);

// Pointer at (x, y) in world units. Hover runs when the pointer has moved; a click when
// the first button went down this frame.
void MainMenuHover(Screens& p, double x, double y);
void MainMenuClick(Screens& p, double x, double y);
void OptionsHover(Screens& p, double x, double y);
void OptionsClick(Screens& p, double x, double y);
void ControlsHover(Screens& p, double x, double y);
void ControlsClick(Screens& p, double x, double y);
void HelpHover(Screens& p, double x, double y);
void HelpClick(Screens& p, double x, double y);
// The table's three buttons and the main-menu items beside it.
void HighScoresHover(Screens& p, double x, double y);
void HighScoresClick(Screens& p, double x, double y);
// The world view's rows, tabs and LOCAL SCORES, and the main-menu items beside it.
void WorldScoresHover(Screens& p, double x, double y);
void WorldScoresClick(Screens& p, double x, double y);
// GAME and DAILY of the choice after START.
void StartChoiceHover(Screens& p, double x, double y);
void StartChoiceClick(Screens& p, double x, double y);
void EntryFormHover(Screens& p, double x, double y); // the three entry states
void EntryFormClick(Screens& p, double x, double y);
// The name line, SEND and CANCEL of the screen for a name the service refused.
void NameTakenHover(Screens& p, double x, double y);
void NameTakenClick(Screens& p, double x, double y);
void DialogHover(Screens& p, double x, double y);
void DialogClick(Screens& p, double x, double y);

// The item of the name-taken screen (eiName, eiOk or eiCancel), with the change sound; the
// name line starts typing.
void SelectRenamingItem(Screens& p, uint8_t item);

// Abandons the high-score entry: back to the main menu with a new game.
void AbandonEntry(Screens& p);
