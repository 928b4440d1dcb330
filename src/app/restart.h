// The self-restart's two ends: the restart into the other display mode that Alt+Enter, the
// window's maximize command and the caption double click ask for, and what the new copy
// does with the pages the restart record asks it to open.
#pragma once

#include <string>

class Program;

// Restart record (shown), the saved game in a game state, the engine stopped with the
// display-mode interrupt, then the display mode flipped and the settings written.
void RestartInOtherMode(Program& p);

// The maker's home page and the score service's page, when the restart record asks.
void OpenRequestedPages(Program& p);

// The score service's page of the game's world high scores.
std::string ScoresPageUrl(const Program& p);
