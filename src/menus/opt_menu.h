// The options screen beside the main menu: display mode, music, sound, the screen shake,
// the player's country and the key that hides the game. It edits OptSettings, a working
// copy of the settings; ApplyOptions stores and applies it. The loudness levels and the
// screen shake live in the play keys' file (data/controls.dat) and apply at once.
#pragma once

#include "core/controls.h"
#include "core/settings.h"
#include "engine/engine.h"
#include "menus/caret.h"
#include "menus/text_field.h"

#include <array>
#include <cstdint>
#include <string>

class Screens;

enum OptionsLine : uint8_t {
    olDisplayMode = 1,
    olMusic = 2,
    olSound = 3,
    olCountry = 4,
    olHideKey = 5,
    olControls = 6, // the button that opens the Controls screen
    olShake = 7,    // the screen shake, shown below the sound line
};

// The lines from top to bottom, as Up and Down go through them.
inline constexpr uint8_t kOptionsLineOrder[] = {olDisplayMode, olMusic,   olSound,   olShake,
                                                olCountry,     olHideKey, olControls};

// Where the two text lines are printed (their top; a text grows left from x -7).
constexpr float kCountryTextY = -4.5f, kHideKeyTextY = -6.9f;

// The six two-state buttons, in the order their lit levels are kept.
enum OptionsButton : uint8_t {
    obMusicOn,
    obMusicOff,
    obSoundOn,
    obSoundOff,
    obWindow,
    obFull,
    obShakeOn,
    obShakeOff,
    obCount,
};

class TOptMenu {
  public:
    explicit TOptMenu(Screens& program) : P(program) {}

    uint8_t Selected = olDisplayMode;
    Handle PanelSprite = 0, LabelSprite = 0, UnderlineSprite = 0;
    std::array<Handle, obCount> ButtonSprites{}, LitSprites{};
    std::array<long double, obCount> LitLevels{};
    uint8_t ModeChanged = 0;
    long double BlinkTime = 0, BlinkInterval = 0.5;
    uint8_t BlinkOn = 1;
    TextField CountryField;
    TextCaret Caret;
    Handle ControlsSprite = 0, ControlsLitSprite = 0;
    long double ControlsLit = 0;
    // The loudness bars beside the music and sound lines: kMaxLevel cells each.
    std::array<std::array<Handle, kMaxLevel>, 2> LevelCells{};

    void MakeSprites();
    void ShowScreen();
    // Hides the screen and applies the options when it was up: every way out of the
    // options screen comes through here.
    void HideScreen();
    void DrawScreen();
    void MoveSelection(bool up);
    void ApplyOptions();
    void LeaveOptions();

    // Enter on lines 1-3: flips the line's value in the working copy only. The screen
    // shake flips and is stored at once.
    void FlipLine(uint8_t line);
    // A click on a button: sets its value and applies at once.
    void SetButton(OptionsButton button);
    // Left (-1) or Right (+1) on the music or sound line: one loudness step, applied at
    // once. Level 0 is off, so the settings' on/off byte stays 0 or 1.
    void StepLevel(uint8_t line, int delta);
    // The level a line's bar shows: 0 while off.
    int ShownLevel(uint8_t line) const;
    // The key line as shown: the key's name and its modifiers.
    std::string HideKeyText() const;

    bool Shown() const { return Shown_; }

  private:
    Screens& P;
    bool Shown_ = false;
};
