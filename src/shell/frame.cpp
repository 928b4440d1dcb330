#include "shell/frame.h"
#include "shell/loading_bar.h"

#include "core/controls.h"
#include "core/play_keys.h"
#include "menus/daily_run.h"
#include "menus/menu_common.h"
#include "menus/music.h"
#include "menus/notice.h"
#include "menus/player_files.h"
#include "menus/player_games.h"
#include "menus/sending.h"
#include "shell/keyboard.h"

#include "shell/engine_init.h"
#include "shell/mouse.h"
#include "shell/restart.h"
#include "shell/shell.h"
#include "shell/state_table.h"
#include "shell/timers.h"
#include "view/hud.h"
#include "view/world_ops.h"
#include "world/last_run.h"

#include <string>

namespace {

bool Has(const Shell& p, StateFlag flag) {
    return HasStateFlag(p.GameState(), flag);
}

// Which of the three weapon sounds the weapon in hand may keep going while Ctrl is held.
struct WeaponSounds {
    bool gun, laser, fire;
};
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

void ControlSounds(Shell& p) {
    const auto& s = p.Assets;
    if (!Has(p, kHeroSounds)) {
        Stop(s.StepSound);
        Stop(s.ShotGunSound);
        Stop(s.ShotLaserSound);
        Stop(s.FireSound);
    }
    if (!Has(p, kRailway)) Stop(s.RailwaySound);
    if (Has(p, kHeroSounds)) {
        if (!ActionHeld(p.Controls, caFire)) {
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
    if (Has(p, kRailway) && p.Game.GetLevel() == 3 && !iSoundPlaying(s.RailwaySound))
        iSoundPlay(s.RailwaySound, -1);
}

void AnimateCursor(Shell& p) {
    if (Has(p, kCursorStill)) return;
    auto& s = p.Assets;
    uint32_t now = GetTickCount();
    if (now - s.CursorFrameTick <= 20) return;
    s.CursorFrameTick = now;
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[s.CursorFrame]);
    s.CursorFrame = s.CursorFrame % 15 + 1;
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[s.CursorFrame]);
}

void DrawStateScreen(Shell& p) {
    // Texts live until hidden, and not every screen prints anew each frame: a new screen
    // starts without the texts of the one before.
    if (p.GameState() != p.DrawnState) iPrintsHide();
    p.DrawnState = p.GameState();
    StateRowOf(p.GameState()).draw(p);
}

void PrintNoticeStep(Shell& p) {
    if (Has(p, kMenus)) PrintNotice(p);
}

void ShowLevelCaption(Shell& p) {
    // Texts live until hidden; where the dispatch prints everything itself, last frame's
    // texts go first.
    if (Has(p, kDispatchPrints)) iPrintsHide();
    if (!Has(p, kLevelCaption)) return;
    iPrintColorSet(1, 1, 1, 1);
    // Across the middle of the view, whatever the number's width.
    const std::string caption = "Level " + std::to_string(p.Game.GetLevel() + 1);
    const float width = iTextWidth(caption, {1, 1}, 0.1f, p.Assets.MainFont);
    iPrint(caption, {-width / 2, 0}, {1, 1}, 0.1f, p.Assets.MainFont);
    iPrintColorSet(1, 1, 1, 1);
}

void StartLevelStep(Shell& p) {
    if (!Has(p, kBuildsLevel)) return;
    StartLevel(p, [&p] { NextBarStep(p); });
    // Nobody watches a minimized window: the level waits paused for the player.
    const bool minimized = p.engine.windowState() == engine::WindowState::Minimized;
    p.ChangeState(minimized ? gsPaused : gsPlaying);
}

void UpdateWorldStep(Shell& p) {
    if (!Has(p, kWorldMoves)) return;
    switch (UpdateWorld(p)) {
    case WorldOutcome::Playing:
        break;
    case WorldOutcome::LevelDone:
    case WorldOutcome::LifeLost:
        p.ChangeState(gsLevelIntro);
        break;
    case WorldOutcome::GameOver:
        WriteLastRun(p);
        p.ChangeState(gsHeroDead);
        break;
    }
}

void ShowPauseCaption(Shell& p) {
    if (!Has(p, kPauseCaption)) return;
    // Texts are drawn over every sprite; a dark rim round the letters shows the caption in
    // front of the world where a building's colours would swallow them.
    menus::PrintCenteredOverRim("P A U S E", {2, 0}, {2, 2}, 1.0f, p.Assets.MainFont,
                                {0.65f, 0.2f, 0.6f}, 3);
}

void EmitFireParticles(Shell& p) {
    if (Has(p, kWorldOnScreen)) EmitFires(p);
}

void FadeMainMenuHighlights(Shell& p) {
    if (!Has(p, kMainMenuOnScreen)) return;
    auto& m = p.MainMenu;
    const int lit = Has(p, kMainMenuAtRest) ? 0 : m.Selected;
    for (int item = 1; item <= 6; ++item) {
        int slot = HighlightSlot(item);
        double& level = m.Highlight[slot];
        if (item == lit) {
            if (level < 1.0) level += 0.05;
        } else if (level > 0.0) {
            level -= 0.05;
        }
        iSpriteColorSet(m.ActiveSprites[slot], 1, 1, 1, static_cast<float>(level));
    }
}

void PrintHudStep(Shell& p) {
    // A finished game's screens that came back without their world have no HUD.
    if (!Has(p, kHudLines) || !p.Game.WorldReady) return;
    PrintHudLines(p);
    PrintHudMark(p, DailyMark(p));
}

void UndoSelfMinimize(Shell& p) {
    if (p.SoundSuspended != 1) return;
    // The window's reported state, not the request: a window manager that ignores the
    // minimize leaves the window up, and the sound must not come back before it went down.
    if (p.engine.windowState() == engine::WindowState::Minimized) p.SelfMinimizeSeen = 1;
    if (p.SelfMinimizeSeen != 1 || p.engine.windowState() != engine::WindowState::Normal) return;
    p.SelfMinimizeSeen = 0;
    p.Settings.SoundOn = p.SavedSoundOn;
    p.Settings.MusicOn = p.SavedMusicOn;
    p.SoundSuspended = 0;
    if (p.Settings.MusicOn == 1) PlayMusic(p, p.InMenus == 1 ? "1" : "2");
}

void EngineRun(Shell& p) {
    p.FrameTick = GetTickCount();
    // The online client's thread only reports; what its run's end does to the screens
    // happens here, on the frame thread, before anything else of the frame.
    CarryOutSendOutcome(p);
    TakeClientNews(p);
    KeepResumedSubmission(p);
    FollowPageOpening(p);
    HandleKeys(p);
    TrackPointer(p);
    HandleClicks(p);
    ControlSounds(p);
    AnimateCursor(p);
    DrawStateScreen(p);
    PrintNoticeStep(p);
    ShowLevelCaption(p);
    StartLevelStep(p);
    UpdateWorldStep(p);
    ShowPauseCaption(p);
    EmitFireParticles(p);
    FadeMainMenuHighlights(p);
    PrintHudStep(p);
    UndoSelfMinimize(p);
    // Pad presses of the next frame stand for the keys of the state this frame left.
    ApplyStatePadKeys(p);
    p.Run.EndFrame(p.engine.ticks());
    ++p.Frames;
}

void ApplyStatePadKeys(Shell& p) {
    ApplyPadKeys(p.engine, p.Controls, Has(p, kPlayKeys));
}
