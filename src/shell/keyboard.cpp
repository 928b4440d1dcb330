#include "shell/keyboard.h"

#include "core/keys.h"
#include "core/play_keys.h"
#include "menus/music.h"
#include "menus/player_files.h"
#include "shell/restart.h"
#include "shell/shell.h"
#include "shell/state_table.h"

namespace {

// The hide key, Alt+Tab and Alt+Enter. True when the frame's keys end here.
bool HandleGlobalKeys(Shell& p) {
    const uint8_t state = p.GameState();
    const bool waitingForKey = state == gsOptionsKeyWait || state == gsHeroDead;
    const bool alt = ModifierSet() & modAlt;
    if (iKeyClick(p.Settings.BossKey) && ModifierSet() == HideKeyModifiers(p)) {
        if (!waitingForKey) HideTheGame(p);
        // The hide key cannot be bound to itself: pressing it leaves the wait unchanged.
        if (p.GameState() == gsOptionsKeyWait) p.ChangeState(gsOptions);
        // The key that hid the game is not also typed into a field or taken by a menu.
        return true;
    }
    if (alt && iKeyDown(scan::Tab) && !waitingForKey) {
        HideTheGame(p);
        return true;
    }
    if (alt && iKeyDown(scan::Enter)) {
        RestartInOtherMode(p);
        return true;
    }
    return false;
}

} // namespace

int HideKeyModifiers(const Screens& p) {
    const TSettings& s = p.Settings;
    return (s.BossShift == 1 ? modShift : 0) | (s.BossAlt == 1 ? modAlt : 0) |
           (s.BossCtrl == 1 ? modCtrl : 0);
}

void HideTheGame(Shell& p) {
    if (p.Settings.Windowed == 1) {
        // Held keys (Alt+Tab) hide again in later frames: keep the values saved first.
        if (p.SoundSuspended == 0) {
            p.SoundSuspended = 1;
            p.SelfMinimizeSeen = 0;
            p.SavedMusicOn = p.Settings.MusicOn;
            p.SavedSoundOn = p.Settings.SoundOn;
        }
        p.engine.minimizeWindow();
        p.Settings.MusicOn = 0;
        p.Settings.SoundOn = 0;
        StopMusic(p, "1");
        return;
    }
    KeepForRestart(p, 0);
    p.Interrupt(1);
}

void PlayingKeys(Shell& p) {
    if (iKeyClick(scan::Esc)) {
        p.ChangeState(gsConfirmExitToMenu);
        return;
    }
    if (ActionClicked(p.Controls, caPause)) p.ChangeState(gsPaused);
}

void PausedKeys(Shell& p) {
    if (ActionClicked(p.Controls, caPause)) p.ChangeState(gsPlaying);
}

void HandleKeys(Shell& p) {
    if (HandleGlobalKeys(p)) return;
    StateRowOf(p.GameState()).keys(p);
}
