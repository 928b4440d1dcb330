// The new copy's side of a self-restart: the pages the restart record asks it to open.
#pragma once

class Program;

// The maker's home page and the score service's page, when the restart record asks.
void OpenRequestedPages(Program& p);
