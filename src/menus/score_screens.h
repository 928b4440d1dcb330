// Puts the high-score screens, the table's rules and the online client into the
// program's score seam.
#pragma once

class Program;

void InstallScoreScreens(Program& p);
