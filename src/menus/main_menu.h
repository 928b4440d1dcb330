// The main menu: six picture buttons on the right half of the screen. It stays up while
// the options, help and high-score screens are open beside it, so those are left by
// choosing another item.
#pragma once

#include "engine/engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class Screens;

// Items in screen order, top to bottom.
enum MainMenuItem : uint8_t {
    miStart = 1,
    miHelp = 2,
    miOptions = 3,
    miHighScores = 4,
    miWeb = 5,
    miExit = 6,
};

class TMainMenu {
  public:
    explicit TMainMenu(Screens& program);

    // The plain pictures in the order of the button table (Start, Options, High scores,
    // Help, Web, Exit). The selected item, the lit pictures and their alphas are in
    // Screens::MainMenu, where the frame dispatch fades them.
    std::array<Handle, 6> PassiveSprites{};

    uint8_t Selected() const;
    void Select(uint8_t item);

    void MakeSprites();
    // The pictures its first frame shows: every plain one and the lit ones of the items lit
    // as it opens.
    static std::vector<std::string> FirstPictures();
    void ShowScreen();
    void HideScreen();
    void MoveSelection(bool up);
    // The lit picture and its alpha of an item 1..6.
    Handle ActiveSprite(uint8_t item) const;
    double HighlightOf(uint8_t item) const;

    // START: the choice between a game and the daily run in a program of the player's
    // games, a game at once elsewhere.
    void ChooseStart();
    // A game of the game's own levels begins (START's GAME; --start).
    void StartGame();
    void ChooseHelp();
    void ChooseOptions();
    void ChooseHighScores();
    void ChooseWeb();
    void ChooseExit();
    // The action of an item 1..6; other values do nothing.
    void Choose(uint8_t item);

  private:
    Screens& P;
};
