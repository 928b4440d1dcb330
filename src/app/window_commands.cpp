#include "app/window_commands.h"

#include "app/form.h"
#include "app/restart.h"
#include "core/program.h"

namespace {

// Once the engine is told to stop, the form only waits for its closing timer.
bool Stopping(const Program& p) {
    return p.engine.exitRequested() || p.Form.Closed;
}

} // namespace

void CloseCommand(Program& p) {
    if (Stopping(p) || StateRowOf(p.GameState).close == CloseAction::Ignore) return;
    if (p.Form.AwaitingActivation) return; // nothing is made yet to show the dialog with
    p.ExitMenuObj.Selected = dcNo;
    p.MainMenuObj.ChooseExit();
}

void MinimizeCommand(Program& p) {
    // The hide key minimizes the window itself and lets the game go on.
    if (p.SoundSuspended == 1) return;
    if (p.GameState == gsPlaying) p.GameState = gsPaused;
}

void MaximizeCommand(Program& p) {
    // A full-screen window has no maximize button; a window manager that reports the full
    // screen as maximized must not send the game back and forth.
    if (Stopping(p) || p.Settings.Windowed != 1) return;
    RestartInOtherMode(p);
}

void FormActivate(Program& p) {
    if (p.RestartRecord.Restarted != 1 || !p.Form.AwaitingActivation) return;
    // The engine opened minimized and made nothing yet; its next frame runs the start,
    // which plays the menu track as after every restart.
    p.Form.AwaitingActivation = false;
    if (p.engine.windowState() == engine::WindowState::Minimized) p.engine.restoreWindow();
    iMouseReset({0.5f, 0.5f});
    iWindowsMouseHide(-1);
}

void ApplicationActivate(Program& p) {
    if (p.Settings.Windowed == 1 && p.engine.windowState() == engine::WindowState::Minimized)
        p.engine.restoreWindow();
}

void HandleWindowEvent(Program& p, engine::WindowEvent event) {
    using engine::WindowEvent;
    switch (event.kind) {
    case WindowEvent::Close:
        CloseCommand(p);
        break;
    case WindowEvent::Minimize:
        MinimizeCommand(p);
        break;
    case WindowEvent::Maximize:
    case WindowEvent::TitleDoubleClick:
        MaximizeCommand(p);
        break;
    case WindowEvent::Restore:
        FormActivate(p);
        break;
    case WindowEvent::FocusGained:
        FormActivate(p);
        ApplicationActivate(p);
        break;
    case WindowEvent::FocusLost:
        break;
    }
}

void HandleWindowEvents(Program& p) {
    for (const auto& event : p.engine.takeWindowEvents()) HandleWindowEvent(p, event);
}
