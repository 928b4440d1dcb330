// The choice after START, in the dialogs' style (the dialog's box, two buttons): GAME, a
// game of the game's own levels, or DAILY, the day's levels that everyone plays. While the
// daily game is asked for, the box says so over a spinner; when none came, the choice comes
// back saying why.
#pragma once

#include "engine/engine.h"
#include "menus/spinner.h"

#include <cstdint>

class Screens;

enum StartChoiceButton : uint8_t { scGame = 1, scDaily = 2 };

class TStartChoice {
  public:
    explicit TStartChoice(Screens& program) : P(program) {}

    uint8_t Selected = scGame;
    Handle GameSprite = 0, DailySprite = 0, GameLitSprite = 0, DailyLitSprite = 0;
    float GameLight = 1, DailyLight = 0;
    TSpinner Spinner;

    void MakeSprites();
    // The two buttons; the spinner of the wait for the daily game.
    void ShowButtons();
    void HideButtons();
    // Its texts in the choice and in the wait, and the buttons' lights or the spinner.
    void DrawScreen();
    void Toggle();
    // GAME or DAILY.
    void Answer(uint8_t choice);
    // Esc: from the choice back to the main menu, from the wait back to the choice.
    void Back();

  private:
    Screens& P;
};
