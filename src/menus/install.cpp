/*
 * Fills the program's hooks with closures that forward to the menu screens and input handlers,
 * holding them by reference, so the Program must outlive its hooks and stay at one address.
 */
#include "menus/install.h"

#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/program.h"

namespace {

template <class Screen> ScreenHooks HooksOf(Screen& s) {
    ScreenHooks h;
    h.MakeSprites = [&s] { s.MakeSprites(); };
    h.ShowScreen = [&s] { s.ShowScreen(); };
    h.HideScreen = [&s] { s.HideScreen(); };
    // Tested at compile time for each screen type: one without a DrawScreen still compiles, and
    // its hook stays as ScreenHooks made it.
    if constexpr (requires { s.DrawScreen(); }) h.DrawScreen = [&s] { s.DrawScreen(); };
    return h;
}

} // namespace

void InstallMenus(Program& p) {
    GameHooks& h = p.Hooks;
    h.HandleKeys = [&p] { HandleKeys(p); };
    h.TrackPointer = [&p] { TrackPointer(p); };
    h.HandleClicks = [&p] { HandleClicks(p); };
    // The main menu's highlights are faded by the frame dispatch itself.
    h.MainMenu = HooksOf(p.MainMenuObj);
    h.Help = HooksOf(p.HelpMenuObj);
    h.Options = HooksOf(p.OptMenuObj);
    h.Dialog = HooksOf(p.ExitMenuObj);
    p.Game.HideMainMenuSprites = [&p] { p.MainMenuObj.HideScreen(); };
}
