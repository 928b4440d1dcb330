#include "app/form.h"

#include "app/program.h"
#include "app/restart.h"
#include "app/settings_files.h"
#include "app/window_commands.h"
#include "shell/engine_init.h"
#include "shell/frame.h"
#include "shell/state_table.h"
#include "shell/timers.h"

#include <cstdio>

bool StartEngine(Program& p) {
    if (p.Form.EngineStarted) p.engine.close();
    FormState& f = p.Form;
    f.InitDeferred = false;
    // While the form waits minimized, the engine's start is held back until the first
    // frame after the window comes back.
    auto init = [&p] {
        if (p.Form.AwaitingActivation)
            p.Form.InitDeferred = true;
        else
            EngineInit(p);
    };
    auto run = [&p] {
        FormState& form = p.Form;
        if (form.AwaitingActivation) return;
        if (form.InitDeferred) {
            form.InitDeferred = false;
            EngineInit(p);
        }
        if (p.Recorder) p.Recorder->Observe(p.Frames);
        EngineRun(p);
    };
    p.engine.setCallbacks({init, run, [&p] { EngineExit(p); }});
    p.engine.decodeAhead(FirstPictures());
    if (!p.engine.open()) return false;
    f.EngineStarted = true;
    return true;
}

bool StartEngineInCurrentMode(Program& p) {
    if (!StartEngine(p)) return false;
    // The window opens centred on the screen, the full screen shows the 800 x 600 picture
    // letterboxed; either way the game draws its own cursor over a hidden system one, which
    // starts in the middle of the picture.
    iMouseReset({0.5f, 0.5f});
    iWindowsMouseHide(-1);
    return true;
}

bool FormCreate(Program& p) {
    // Every state's row must be complete before anything starts.
    if (const std::string row = IncompleteStateTable(); !row.empty()) {
        std::fprintf(stderr, "korvanta: %s\n", row.c_str());
        return false;
    }
    p.SoundSuspended = 0;
    p.Rng.Seed(p.config.seed);
    p.InMenus = 1;
    p.StartInState(gsMainMenu);
    LoadStartupFiles(p);
    p.Game.WorldReady = 0;
    if (p.RestartRecord.Restarted == 0) return StartEngineInCurrentMode(p);
    bool started = true;
    if (p.RestartRecord.StartShown == 0) {
        // A copy started to hide the game waits minimized for the player.
        // Opened minimized, never shown first: the focus that a shown window gets would
        // bring it back at once on most window managers.
        p.Form.AwaitingActivation = true;
        p.engine.openMinimized(true);
        started = StartEngine(p);
    } else {
        started = StartEngineInCurrentMode(p);
    }
    OpenRequestedPages(p);
    return started;
}

void BetweenFrames(Program& p, uint32_t now) {
    // The window's commands arrive between frames too, before the timers.
    HandleWindowEvents(p);
    RunTimers(p, now);
}
