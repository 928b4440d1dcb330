// A line under the menus' screens about a result: that it was sent (and the world rank it
// took), or that the local table could not be saved.
#pragma once

#include <cstdint>
#include <string>

class Screens;

// Shown for a few seconds.
void NoticeFor(Screens& p, const std::string& text);
// Shown until another notice replaces it.
void WarnUntilReplaced(Screens& p, const std::string& text);
// Printed under the screen while it lasts; the screen's own texts were printed first.
void PrintNotice(Screens& p);
