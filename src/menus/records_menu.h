// The high-score table screen beside the main menu: the ten entries of the local table
// and two buttons, Clear (ask to reset the table) and View (the world high-score page).
#pragma once

#include "engine/engine.h"

#include <cstdint>
#include <functional>
#include <string>

class Screens;
struct THighScoreEntry;

enum TableButton : uint8_t { tbClear = 1, tbView = 2 };

class TRecordsMenu {
  public:
    explicit TRecordsMenu(Screens& program);

    uint8_t Selection = tbClear;
    Handle TableSprite = 0, ClearSprite = 0, ViewSprite = 0, ClearLitSprite = 0, ViewLitSprite = 0,
           TitleSprite = 0;
    // Carry over from one visit to the next.
    double ClearLight = 1.0, ViewLight = 0.0;

    void MakeSprites();
    void ShowScreen();
    void HideScreen();
    void DrawScreen();
    void ToggleButton();
    void AskClearTable();
    void OpenWorldPage();
    void LeaveTable();

  private:
    Screens& P;
};

// One line of the table: the name right-aligned in ten places, seven blanks, the score
// right-aligned in six digits (a longer score widens the line).
std::string TableLine(const THighScoreEntry& entry);
