#include "app/form.h"

#include "app/restart.h"
#include "app/settings_files.h"
#include "app/window_commands.h"
#include "core/engine_init.h"
#include "core/frame.h"
#include "core/program.h"

#include <cstdio>

namespace {

// The form closes. The new copy of a restart is started once the engine has shut down
// (EndProgram), so the two never hold the screen or the sound device together; the form
// closes only once, so one interrupt starts one copy at most.
void CloseForm(Program& p, int restartKind) {
    if (p.Form.Closed) return;
    p.Form.Closed = true;
    p.Form.RestartKind = restartKind;
}

} // namespace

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
    // Every state's row and every seam must be complete before anything starts.
    if (const std::string row = IncompleteStateRow(); !row.empty()) {
        std::fprintf(stderr, "korvanta: %s\n", row.c_str());
        return false;
    }
    if (const char* missing = MissingSeamHandler(p)) {
        std::fprintf(stderr, "korvanta: the program was put together without %s\n", missing);
        return false;
    }
    p.SoundSuspended = 0;
    p.Rng.Seed(p.config.seed);
    p.InMenus = 1;
    LoadStartupFiles(p);
    p.Game.WorldReady = 0;
    if (p.RestartRecord.Restarted == 0) {
        ChangeState(p, gsMainMenu);
        return StartEngineInCurrentMode(p);
    }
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

void PlayMusic(Program& p, const std::string& track) {
    if (p.Settings.MusicOn == 0) return;
    if (track == "1") {
        iSoundStop(p.Assets.GameMusic, 0);
        iSoundPlayNow(p.Assets.MenuMusic, -1);
    } else if (track == "2") {
        iSoundStop(p.Assets.MenuMusic, 0);
        iSoundPlayNow(p.Assets.GameMusic, -1);
    }
}

void StopMusic(Program& p, const std::string&) {
    iSoundStop(p.Assets.MenuMusic, 0);
    iSoundStop(p.Assets.GameMusic, 0);
}

void Interrupt(Program& p, int kind) {
    if (kind < 1 || kind > 4) return;
    EngineExit(p);
    EnableTimer(p, kind);
}

void EnableTimer(Program& p, int timer) {
    if (timer < 1 || timer > 7) return;
    auto& t = p.Form.Timers[timer];
    t.Enabled = true;
    t.StartTick = p.FrameTick;
}

void DisableTimer(Program& p, int timer) {
    if (timer >= 1 && timer <= 7) p.Form.Timers[timer].Enabled = false;
}

void RunTimers(Program& p, uint32_t now) {
    // The window's commands arrive between frames too, before the timers.
    HandleWindowEvents(p);
    using Handler = void (*)(Program&);
    static constexpr Handler handlers[8] = {nullptr,     Timer1Timer, Timer2Timer, Timer3Timer,
                                            Timer4Timer, Timer5Timer, Timer6Timer, Timer7Timer};
    for (int i = 1; i <= 7; ++i) {
        auto& t = p.Form.Timers[i];
        if (!t.Enabled || now - t.StartTick < t.Interval) continue;
        t.StartTick = now;
        handlers[i](p);
    }
}

// The four closing timers stop themselves, so one interrupt closes the form once.
void Timer1Timer(Program& p) {
    DisableTimer(p, 1);
    CloseForm(p, 1);
}

void Timer2Timer(Program& p) {
    DisableTimer(p, 2);
    CloseForm(p, 2);
}

void Timer3Timer(Program& p) {
    DisableTimer(p, 3);
    CloseForm(p, 0);
}

void Timer4Timer(Program& p) {
    DisableTimer(p, 4);
    CloseForm(p, 4);
}

void Timer5Timer(Program& p) {
    auto& s = p.Assets;
    bool train = (p.Game.GetLevel() + 1) % 3 == 0;
    iSpriteShow(train ? s.TrainLoadingSprite : s.CityLoadingSprite);
    SetLoadingBarStep(p, 1);
    iSpriteShow(s.LoadingBarSprite);
    iRender();
    ChangeState(p, gsLevelStart);
    DisableTimer(p, 5);
}

void Timer6Timer(Program& p) {
    EnableTimer(p, 7);
    ChangeState(p, gsGameOver);
    DisableTimer(p, 6);
}

void Timer7Timer(Program& p) {
    iSpriteHide(p.Assets.GameOverSprite);
    // After a restart during the death wait no world came back: the menu background takes
    // its place behind the entry form or the main menu.
    if (!p.Game.WorldReady) iSpriteShow(p.Assets.MenuBackgroundSprite);
    if (!p.Scores.CheckHighScore()) {
        // A restart during the death wait brings no world back: there is none to reset.
        if (p.Game.WorldReady) {
            p.Game.HideGameSprites();
            p.Game.NewGame();
        }
        ChangeState(p, gsMainMenu);
        p.MainMenuObj.ShowScreen();
        p.InMenus = 1;
        StopMusic(p, "2");
        PlayMusic(p, "1");
    }
    DisableTimer(p, 7);
    iSpriteShow(p.Assets.CursorSprite);
}
