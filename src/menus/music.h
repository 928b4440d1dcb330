// The two music tracks: "1" the menu's, "2" the game's. Nothing plays while music is off.
#pragma once

#include <string>

class Stage;

// Starts the track from its beginning and stops the other one.
void PlayMusic(Stage& p, const std::string& track);
// Stops both tracks, whatever the track named.
void StopMusic(Stage& p, const std::string& track);
