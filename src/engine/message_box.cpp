/*
 * Shows an SDL error box, returning false at once when the environment names no X11 or Wayland
 * display.
 */
#include "engine/context.h"

#include <SDL.h>

#include <cstdlib>

namespace engine {

bool ShowErrorBox(const std::string& title, const std::string& text) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) ==
           0;
}

} // namespace engine
