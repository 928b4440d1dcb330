#include "shell/timers.h"

#include "menus/score_screens.h"
#include "shell/engine_init.h"
#include "shell/shell.h"

namespace {

// The form closes. The new copy of a restart is started once the engine has shut down
// (at the program's end), so the two never hold the screen or the sound device together;
// the form closes only once, so one interrupt starts one copy at most.
void CloseForm(Shell& p, int restartKind) {
    if (p.Form.Closed) return;
    p.Form.Closed = true;
    p.Form.RestartKind = restartKind;
}

// The four closing timers stop themselves, so one interrupt closes the form once.
void Closing(Shell& p, int timer, int restartKind) {
    DisableTimer(p, timer);
    CloseForm(p, restartKind);
}

void Timer1Timer(Shell& p) {
    Closing(p, 1, 1);
}
void Timer2Timer(Shell& p) {
    Closing(p, 2, 2);
}
void Timer3Timer(Shell& p) {
    Closing(p, 3, 0);
}
void Timer4Timer(Shell& p) {
    Closing(p, 4, 4);
}

// The level caption is over: the next level is built behind the loading picture.
void Timer5Timer(Shell& p) {
    DisableTimer(p, 5);
    p.ChangeState(gsLevelStart);
}

// The death wait is over: the game-over picture stays for its own wait.
void Timer6Timer(Shell& p) {
    DisableTimer(p, 6);
    p.ChangeState(gsGameOver);
}

// The game-over picture goes: the entry form when the score enters the table, else the
// main menu.
void Timer7Timer(Shell& p) {
    DisableTimer(p, 7);
    OpenEntryFormOrMenus(p);
}

} // namespace

void Shell::StopForInterrupt(int kind) {
    if (kind < 1 || kind > 4) return;
    EngineExit(*this);
    EnableTimer(*this, kind);
}

void EnableTimer(Shell& p, int timer) {
    if (timer < 1 || timer > 7) return;
    auto& t = p.Form.Timers[timer];
    t.Enabled = true;
    t.StartTick = p.FrameTick;
}

void DisableTimer(Shell& p, int timer) {
    if (timer >= 1 && timer <= 7) p.Form.Timers[timer].Enabled = false;
}

void RunTimers(Shell& p, uint32_t now) {
    using Handler = void (*)(Shell&);
    static constexpr Handler handlers[8] = {nullptr,     Timer1Timer, Timer2Timer, Timer3Timer,
                                            Timer4Timer, Timer5Timer, Timer6Timer, Timer7Timer};
    for (int i = 1; i <= 7; ++i) {
        auto& t = p.Form.Timers[i];
        if (!t.Enabled || !WaitOver(t.StartTick, now, t.Interval)) continue;
        t.StartTick = now;
        handlers[i](p);
    }
}

bool StartsANewCopy(const Shell& p) {
    return p.Form.Closed && p.Form.RestartKind != 0;
}
