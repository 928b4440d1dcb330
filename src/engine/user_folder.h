// The player's own folder for an application's files, as the desktop expects it
// ($XDG_DATA_HOME/<app>, else ~/.local/share/<app>). Kept in the engine because it is
// the only code that talks to SDL.
#pragma once

#include <filesystem>

namespace engine {

// Creates the folder when missing; empty when neither variable gives a home for it.
std::filesystem::path UserDataFolder(const char* app);

} // namespace engine
