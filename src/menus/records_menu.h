// The high-score table screen beside the main menu: the ten entries of the local table
// and two buttons, Clear (ask to reset the table) and View (the world high-score page),
// with WORLD SCORES under them (the world view in the game, menus/world_scores.h).
#pragma once

#include "engine/engine.h"

#include <cstdint>
#include <functional>
#include <string>

class Screens;

enum TableButton : uint8_t { tbClear = 1, tbView = 2, tbWorld = 3 };

class TRecordsMenu {
  public:
    explicit TRecordsMenu(Screens& program);

    uint8_t Selection = tbClear;
    Handle TableSprite = 0, ClearSprite = 0, ViewSprite = 0, ClearLitSprite = 0, ViewLitSprite = 0,
           TitleSprite = 0, WorldSprite = 0, WorldLitSprite = 0;
    // Carry over from one visit to the next.
    double ClearLight = 1.0, ViewLight = 0.0, WorldLight = 0.0;
    // The place (1..10) of the result the player has just entered, shown highlighted until
    // the table screen is left; 0 for none.
    int32_t NewEntry = 0;

    void MakeSprites();
    void ShowScreen();
    void HideScreen();
    void DrawScreen();
    // Left or Right: Clear and View change places (nothing on WORLD SCORES).
    void ToggleButton();
    // Up or Down: from the row of Clear and View to WORLD SCORES, and back to the one left.
    void MoveRow();
    void AskClearTable();
    void OpenWorldPage();
    // WORLD SCORES: the world view, its boards asked for afresh.
    void OpenWorldScores();
    void LeaveTable();

    // The button of the row of Clear and View last selected.
    uint8_t RowButton = tbClear;

  private:
    Screens& P;
};

// The table's columns across its panel, under the headings of the table's picture
// (world units): each line's name starts at the first x after its place, its score ends at
// the second, whatever the widths of their characters; a longer score reaches further left.
constexpr float kTableNameLeft = -11.9f, kTableScoreRight = 0.4f;
// The y of the top of line 1..10 of the table.
constexpr float TableLineY(int line) {
    return 5 - 1.05f * static_cast<float>(line);
}
