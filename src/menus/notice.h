// A line under the menus' screens: that a result was sent (and the world rank it took), that
// the local table could not be saved, that a web page could not be opened.
#pragma once

#include <cstdint>
#include <string>

class Screens;

// Shown for a few seconds.
void NoticeFor(Screens& p, const std::string& text);
// Shown for a few seconds as a warning.
void WarnFor(Screens& p, const std::string& text);
// Shown until another notice replaces it.
void WarnUntilReplaced(Screens& p, const std::string& text);
// Printed under the screen while it lasts; the screen's own texts were printed first.
void PrintNotice(Screens& p);
