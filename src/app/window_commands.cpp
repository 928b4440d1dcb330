#include "app/window_commands.h"

#include "app/program.h"
#include "app/stop_signals.h"
#include "shell/keyboard.h"
#include "shell/restart.h"
#include "shell/state_table.h"
#include "shell/timers.h"

namespace {

// Once the engine is told to stop, the form only waits for its closing timer.
bool Stopping(const Program& p) {
    return p.engine.exitRequested() || p.Form.Closed;
}

} // namespace

void CloseCommand(Program& p) {
    if (Stopping(p)) return;
    // The hidden copy has nothing to ask with yet, and the player closed it on purpose.
    if (p.Form.AwaitingActivation) {
        LeaveHiddenCopy(p);
        p.Interrupt(3);
        return;
    }
    switch (StateRowOf(p.GameState()).close) {
    case CloseAction::AskToExit:
        p.ExitMenuObj.Selected = dcNo;
        p.MainMenuObj.ChooseExit();
        break;
    case CloseAction::KeepAndQuit:
        KeepForNextStart(p);
        p.Interrupt(3);
        break;
    case CloseAction::Ignore:
        break;
    }
}

void MinimizeCommand(Program& p) {
    // The hide key minimizes the window itself and lets the game go on.
    if (p.SoundSuspended == 1) return;
    if (p.GameState() == gsPlaying) p.ChangeState(gsPaused);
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
    if (p.Form.AwaitingActivation) return; // only the player's own restore brings it back
    if (p.Settings.Windowed == 1 && p.engine.windowState() == engine::WindowState::Minimized)
        p.engine.restoreWindow();
}

void StopSignalCommand(Program& p) {
    if (p.Form.Closed) return;
    // Not a restart: a copy that was to start in another mode or hidden starts no more, and
    // a game it was to carry on is kept for the next start instead.
    for (int timer : {1, 2, 4}) DisableTimer(p, timer);
    if (p.Form.AwaitingActivation)
        LeaveHiddenCopy(p);
    else
        KeepForNextStart(p);
    p.Interrupt(3);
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
        // Not FormActivate: a window manager gives focus to new windows, minimized or not.
        ApplicationActivate(p);
        break;
    case WindowEvent::FocusLost:
        break;
    }
}

void HandleWindowEvents(Program& p) {
    if (TakeStopSignal()) StopSignalCommand(p);
    for (const auto& event : p.engine.takeWindowEvents()) HandleWindowEvent(p, event);
}
