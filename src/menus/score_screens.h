// The score screens' steps from a game's end to the menus: the entry form when the score
// enters the local table, the result stored from it, and the table cleared.
#pragma once

class Screens;

// When the score enters the table, or the game was a daily one: the entry form opens over
// the finished game, typing the name, with the country from the settings. False, changing
// nothing, otherwise.
bool OpenEntryForm(Screens& p);
// The entry form's country line from the settings, as it opens.
void FillEntryCountry(Screens& p);
// The entry form, or the main menu when the score enters nothing.
void OpenEntryFormOrMenus(Screens& p);
// OK of the entry form: the typed result goes into the table, the country into the
// settings, and the send dialog opens.
void StoreResult(Screens& p);
// Yes of "clear the table?": the default table, written, shown again.
void ResetHighScores(Screens& p);
