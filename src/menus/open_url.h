// Opens a web page or a file with the desktop's handler.
#pragma once

#include <string>

// Starts xdg-open with the address as its only argument, without a shell, so nothing in
// the address can run a command. Returns at once; a failure to start is ignored.
void OpenWebPage(const std::string& url);
