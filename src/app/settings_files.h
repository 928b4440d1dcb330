// The player's files read at the start: the settings (created with the defaults when
// missing), the window's size, the controls, the high-score table, then the restart record,
// which is read and deleted; and the window's size written at the end.
#pragma once

class Program;

// At form creation. A damaged file is kept aside as <name>.bad and the defaults are used.
void LoadStartupFiles(Program& p);
// When the program ends with a window: its size, if it changed.
void SaveWindowSize(Program& p);
