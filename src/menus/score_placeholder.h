// The high-score table, its screens and the online client are not built yet. Until they
// are, the program is put together with this stand-in for them: no score enters the
// table, the table screen and the entry form draw nothing and their buttons do nothing,
// the table file is neither read nor written, and nothing is sent. The scores module
// replaces it handler by handler.
#pragma once

class Program;

void InstallScorePlaceholder(Program& p);
