// The help screen: eight picture pages beside the main menu, turned with Next and
// Previous; the pages wrap around both ways.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>

class Screens;

enum HelpButton : uint8_t { hbNext = 1, hbPrevious = 2 };

class THelpMenu {
  public:
    explicit THelpMenu(Screens& program) : P(program) {}

    static constexpr int PageCount = 8;
    // The page that tells the game keys, the hide key among them.
    static constexpr int kGameKeysPage = 3;

    uint8_t Selected = hbNext;
    uint8_t Page = 1;
    Handle FrameSprite = 0, LabelSprite = 0;
    Handle NextSprite = 0, PreviousSprite = 0, NextLitSprite = 0, PreviousLitSprite = 0;
    double NextLight = 1.0, PreviousLight = 1.0;
    std::array<Handle, PageCount> PageSprites{};

    void MakeSprites();
    void ShowScreen();
    void HideScreen();
    void DrawScreen();
    void ToggleButton();
    void TurnPage(bool forward);
    // Enter: turns the way of the selected button.
    void TurnSelected() { TurnPage(Selected == hbNext); }
    void LeaveHelp();

  private:
    void PrintKeyList();
    void PrintHideKey();
    Screens& P;
    bool PrintedKeys_ = false; // the keys of the page shown are printed
};
