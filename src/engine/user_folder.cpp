#include "engine/user_folder.h"

#include <SDL.h>

namespace engine {

std::filesystem::path UserDataFolder(const char* app) {
    // An empty organisation keeps the folder at $XDG_DATA_HOME/<app>, not one level deeper.
    char* folder = SDL_GetPrefPath("", app);
    if (!folder) return {};
    std::filesystem::path path(folder);
    SDL_free(folder);
    return path.has_filename() ? path : path.parent_path(); // SDL ends it with '/'
}

} // namespace engine
