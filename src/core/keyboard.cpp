/*
 * Routes a frame's key input: HandleKeys first tries the keys that work across states and, unless
 * one of them took the frame, calls the handler in the current state's row. The remaining
 * functions are helpers that report modifiers and clicked keys, edit a short text field or hide
 * the game. Hiding depends on the window mode: a windowed game is silenced and minimized, any
 * other is saved if in play and then interrupted.
 */
#include "core/keyboard.h"

#include "core/program.h"
#include "core/shell.h"
#include "menus/key_names.h"

#include <iterator>

namespace {

bool ShiftDown() {
    return iKeyDown(scan::LShift) || iKeyDown(scan::RShift);
}
bool AltDown() {
    return iKeyDown(scan::LAlt) || iKeyDown(scan::RAlt);
}
bool CtrlDown() {
    return iKeyDown(scan::LCtrl) || iKeyDown(scan::RCtrl);
}

// The hide key, Alt+Tab and Alt+Enter. True when the frame's keys end here.
bool HandleGlobalKeys(Program& p) {
    const uint8_t state = p.GameState();
    const bool waitingForKey = state == gsOptionsKeyWait || state == gsHeroDead;
    // The modifiers must match exactly: when Alt alone is required (2), Alt+Shift gives 3 and does
    // not hide.
    if (iKeyClick(p.Settings.BossKey) && ModifierSet() == HideKeyModifiers(p)) {
        if (!waitingForKey) HideTheGame(p);
        // The hide key cannot be bound to itself: pressing it leaves the wait unchanged.
        if (p.GameState() == gsOptionsKeyWait) ChangeState(p, gsOptions);
        // The key that hid the game is not also typed into a field or taken by a menu.
        return true;
    }
    if (AltDown() && iKeyDown(scan::Tab) && !waitingForKey) {
        HideTheGame(p);
        return true;
    }
    if (AltDown() && iKeyDown(scan::Enter)) {
        WriteRestartRecord(p, 1);
        // The restart record and the saved game are both written before Interrupt is called.
        if (InGameStates(p.GameState())) p.World.SaveGame();
        Interrupt(p, 2);
        p.Settings.Windowed = p.Settings.Windowed == 1 ? 0 : 1;
        WriteSettings(p, p.Settings);
        return true;
    }
    return false;
}

} // namespace

int ModifierSet() {
    return (ShiftDown() ? modShift : 0) | (AltDown() ? modAlt : 0) | (CtrlDown() ? modCtrl : 0);
}

int HideKeyModifiers(const Program& p) {
    const TSettings& s = p.Settings;
    return (s.BossShift == 1 ? modShift : 0) | (s.BossAlt == 1 ? modAlt : 0) |
           (s.BossCtrl == 1 ? modCtrl : 0);
}

int LowestClickedKey() {
    for (int code = 1; code <= 255; ++code)
        if (iKeyClick(code)) return code;
    return 0;
}

TypedKey TypeKey(int code, bool shift, uint8_t& length, std::array<char, 10>& chars) {
    if (IsLetterKey(code)) {
        // A full field drops the letter but still reports Letter. The small letter is the capital
        // plus 32: 'A' (65) becomes 'a' (97).
        if (length < chars.size()) {
            char capital = KeyName(code)[0];
            chars[length++] = shift ? capital : static_cast<char>(capital + 32);
        }
        return TypedKey::Letter;
    }
    if (code == scan::Backspace) {
        // Only length marks the end of the text: the removed character stays in chars, and no
        // terminator is written.
        if (length > 0) --length;
        return TypedKey::Backspace;
    }
    if (code == scan::Enter) return TypedKey::Enter;
    return TypedKey::None;
}

void HideTheGame(Program& p) {
    if (p.Settings.Windowed == 1) {
        // Held keys (Alt+Tab) hide again in later frames: keep the values saved first.
        if (p.SoundSuspended == 0) {
            // Without this guard a second pass would find MusicOn and SoundOn already 0 and save
            // those over the player's choice.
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
    WriteRestartRecord(p, 0);
    if (InGameStates(p.GameState())) p.World.SaveGame();
    Interrupt(p, 1);
}

void PlayingKeys(Program& p) {
    // Esc is tested first and returns, so a pause key clicked in the same frame cannot replace the
    // dialog's state.
    if (iKeyClick(scan::Esc)) {
        ChangeState(p, gsConfirmExitToMenu);
        iSpriteShow(p.Assets.CursorSprite);
        p.Game.RaiseMovingSprites();
        p.ExitMenuObj.ShowScreen();
        return;
    }
    if (ActionClicked(p.Controls, caPause)) ChangeState(p, gsPaused);
}

void PausedKeys(Program& p) {
    if (ActionClicked(p.Controls, caPause)) ChangeState(p, gsPlaying);
}

void HandleKeys(Program& p) {
    if (HandleGlobalKeys(p)) return;
    StateRowOf(p.GameState()).keys(p);
}
