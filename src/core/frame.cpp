/*
 * Runs one frame as a fixed sequence of steps, most of them deciding from the current GameState
 * whether they have anything to do. A constant table gives a state its optional screen hook and
 * its flags, and the row is looked up again at each use, so a state changed by a key handler or by
 * the level start already governs the steps after it. Input, screens and the world update are
 * reached through hooks that may be left empty; sounds, cursor and menu highlights are handled
 * here directly.
 */
#include "core/frame.h"

#include "actors/props.h"
#include "app/form.h"
#include "core/program.h"
#include "world/hud.h"

#include <array>
#include <string>

namespace {

// What a frame does in each state, beside the state. A state missing here does nothing
// in the per-state steps.
enum StateFlags : uint8_t {
    kHeroSounds = 1,        // the hero's walk and weapon sounds may go on
    kRailway = 2,           // the railway noise may go on
    kCursorStill = 4,       // the cursor does not animate
    kWorldOnScreen = 8,     // fires burn and the HUD lines are printed
    kMainMenuOnScreen = 16, // the main menu's highlights fade
    kDispatchPrints = 32,   // every text of the frame is printed by the dispatch itself
};

struct StateRow {
    uint8_t state;
    ScreenHooks GameHooks::*screen; // drawn every frame, or null
    uint8_t flags;
};

constexpr StateRow kStateRows[] = {
    {gsPlaying, nullptr, kHeroSounds | kRailway | kCursorStill | kWorldOnScreen | kDispatchPrints},
    {gsMainMenu, nullptr, kMainMenuOnScreen},
    {gsOptions, &GameHooks::Options, kMainMenuOnScreen},
    {gsHelp, &GameHooks::Help, kMainMenuOnScreen},
    {gsOptionsCountryEdit, &GameHooks::Options, 0},
    {gsOptionsKeyWait, &GameHooks::Options, 0},
    {gsConfirmExitGame, &GameHooks::Dialog, 0},
    {gsHighScores, &GameHooks::HighScores, kMainMenuOnScreen},
    {gsConfirmClearScores, &GameHooks::Dialog, 0},
    {gsPaused, nullptr, kCursorStill | kWorldOnScreen | kDispatchPrints},
    {gsLevelIntro, nullptr, kCursorStill | kDispatchPrints},
    {gsConfirmExitToMenu, &GameHooks::Dialog, kRailway | kWorldOnScreen},
    {gsLevelStart, nullptr, kDispatchPrints},
    {gsEntryForm, &GameHooks::EntryForm, 0},
    {gsEntryName, &GameHooks::EntryForm, 0},
    {gsEntryCountry, &GameHooks::EntryForm, 0},
    {gsHeroDead, nullptr, kCursorStill},
    {gsConfirmSendResult, &GameHooks::Dialog, 0},
    {gsGameOver, nullptr, 0},
    {gsSending, &GameHooks::Dialog, 0},
    {gsConnectFailed, &GameHooks::Dialog, 0},
};

// Expands the short table once, on the first call, into 256 rows indexed by the state byte. Any
// uint8_t is therefore a valid index, and a state without a row gets no screen and no flags.
const StateRow& RowOf(uint8_t state) {
    static const std::array<StateRow, 256> rows = [] {
        std::array<StateRow, 256> r{};
        for (int s = 0; s < 256; ++s) r[s] = {static_cast<uint8_t>(s), nullptr, 0};
        for (const auto& row : kStateRows) r[row.state] = row;
        return r;
    }();
    return rows[state];
}

bool Has(const Program& p, uint8_t flag) {
    return (RowOf(p.GameState).flags & flag) != 0;
}

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

// Which of the three weapon sounds the weapon in hand may keep going while Ctrl is held.
struct WeaponSounds {
    bool gun, laser, fire;
};
// Indexed by the weapon number itself, so the order of the rows matters and row 0 has to stay to
// keep weapon 1 at index 1.
constexpr WeaponSounds kWeaponSounds[] = {
    {true, true, true},   // no weapon: nothing is stopped
    {true, false, false}, // 1 A
    {true, false, false}, // 2 B
    {false, true, false}, // 3 C
    {false, false, true}, // 4 D
    {true, false, false}, // 5 E
};

void Stop(Handle sound) {
    iSoundStop(sound, 0);
}

} // namespace

void ControlSounds(Program& p) {
    const auto& s = p.Shell;
    if (p.GameState != gsPlaying) {
        Stop(s.StepSound);
        Stop(s.ShotGunSound);
        Stop(s.ShotLaserSound);
        Stop(s.FireSound);
    }
    if (!Has(p, kRailway)) Stop(s.RailwaySound);
    if (Has(p, kHeroSounds)) {
        bool ctrl = iKeyDown(29) || iKeyDown(157);
        // With both Ctrl keys up all three weapon sounds stop. With one down, just those the
        // weapon does not use stop: weapon 3 keeps the laser and silences gun and fire, while a
        // number outside 1..5 stops nothing.
        if (!ctrl) {
            Stop(s.ShotGunSound);
            Stop(s.ShotLaserSound);
            Stop(s.FireSound);
        } else if (int weapon = p.Game.Weapon(); weapon >= 1 && weapon <= 5) {
            const auto& keep = kWeaponSounds[weapon];
            if (!keep.gun) Stop(s.ShotGunSound);
            if (!keep.laser) Stop(s.ShotLaserSound);
            if (!keep.fire) Stop(s.FireSound);
        }
    }
    // The level counts from 0, so 3 is the one captioned "Level 4". The check for a playing sound
    // keeps it from being started anew every frame.
    if (Has(p, kRailway) && p.Game.GetLevel() == 3 && !iSoundPlaying(s.RailwaySound))
        iSoundPlay(s.RailwaySound, -1);
}

void AnimateCursor(Program& p) {
    if (Has(p, kCursorStill)) return;
    auto& s = p.Shell;
    uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32,
    // which is over 20, so the cursor moves on.
    if (now - s.CursorFrameTick <= 20) return;
    s.CursorFrameTick = now;
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[s.CursorFrame]);
    // Runs through 1..15 and round again: 14 gives 15, 15 gives 1. Index 0 never comes out of
    // this.
    s.CursorFrame = s.CursorFrame % 15 + 1;
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[s.CursorFrame]);
}

void DrawStateScreen(Program& p) {
    if (auto screen = RowOf(p.GameState).screen) Call((p.Hooks.*screen).DrawScreen);
}

void ShowLevelCaption(Program& p) {
    // Texts live until hidden; where the dispatch prints everything itself, last frame's
    // texts go first.
    if (Has(p, kDispatchPrints)) iPrintsHide();
    if (p.GameState != gsLevelIntro) return;
    iPrintColorSet(1, 1, 1, 1);
    iPrint("Level " + std::to_string(p.Game.GetLevel() + 1), {-4, 0}, {1, 1}, 0.1f,
           p.Shell.MainFont);
    iPrintColorSet(1, 1, 1, 1);
}

// Has to run before UpdateWorldStep: the state becomes gsPlaying here, so the new level gets its
// first world update in the same frame.
void StartLevelStep(Program& p) {
    if (p.GameState != gsLevelStart) return;
    Call(p.Hooks.StartLevel);
    p.GameState = gsPlaying;
}

void UpdateWorldStep(Program& p) {
    if (p.GameState == gsPlaying) Call(p.Hooks.UpdateWorld);
}

void ShowPauseCaption(Program& p) {
    if (p.GameState != gsPaused) return;
    iPrintColorSet(0.65f, 0.2f, 0.6f, 1);
    iPrintCentered("P A U S E", {2, 0}, {2, 2}, 1.0f, p.Shell.MainFont, 0);
    iPrintColorSet(1, 1, 1, 1);
}

void EmitFireParticles(Program& p) {
    if (!Has(p, kWorldOnScreen)) return;
    // The cast below is unchecked, so IsFire may be true only for a TFire.
    for (auto& prop : p.Game.Props)
        if (prop->IsFire()) static_cast<TFire&>(*prop).Emit();
}

void FadeMainMenuHighlights(Program& p) {
    if (!Has(p, kMainMenuOnScreen)) return;
    auto& m = p.MainMenu;
    for (int item = 1; item <= 6; ++item) {
        int slot = HighlightSlot(item);
        double& level = m.Highlight[slot];
        if (item == m.Selected) {
            // Steps of 0.05 per frame make a full fade last about 20 frames. In states without the
            // flag this step leaves the levels as they are, and the fade later goes on from there.
            if (level < 1.0) level += 0.05;
        } else if (level > 0.0) {
            level -= 0.05;
        }
        iSpriteColorSet(m.ActiveSprites[slot], 1, 1, 1, static_cast<float>(level));
    }
}

void PrintHudStep(Program& p) {
    if (Has(p, kWorldOnScreen)) PrintHudLines(p);
}

void UndoSelfMinimize(Program& p) {
    if (p.SoundSuspended != 1 || p.engine.windowState() != engine::WindowState::Normal) return;
    // The saved settings are put back before the music test below, which reads MusicOn. Clearing
    // SoundSuspended makes this happen once per suspension.
    p.Settings.SoundOn = p.SavedSoundOn;
    p.Settings.MusicOn = p.SavedMusicOn;
    p.SoundSuspended = 0;
    if (p.Settings.MusicOn == 1) PlayMusic(p, p.InMenus == 1 ? "1" : "2");
}

void EngineRun(Program& p) {
    p.FrameTick = GetTickCount();
    if (p.FrameObserver) p.FrameObserver();
    Call(p.Hooks.HandleKeys);
    Call(p.Hooks.TrackPointer);
    Call(p.Hooks.HandleClicks);
    ControlSounds(p);
    AnimateCursor(p);
    DrawStateScreen(p);
    ShowLevelCaption(p);
    StartLevelStep(p);
    UpdateWorldStep(p);
    ShowPauseCaption(p);
    EmitFireParticles(p);
    FadeMainMenuHighlights(p);
    PrintHudStep(p);
    UndoSelfMinimize(p);
    ++p.Frames;
}
