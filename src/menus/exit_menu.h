// The one dialog of the game: a framed box with Yes and No and one to three lines of
// text chosen by the game state (exit the game, exit to the menu, clear the high-score
// table, send a result, and the online client's two states).
#pragma once

#include "engine/engine.h"

#include <cstdint>

class Screens;

enum DialogChoice : uint8_t { dcYes = 1, dcNo = 2 };

// The dialog's box and its YES and NO buttons with their lit pictures over them, made
// hidden where the dialog stands: the dialog's own, or another question asked in its style.
struct DialogSprites {
    Handle frame = 0, yes = 0, no = 0, yesLit = 0, noLit = 0;
};
DialogSprites MakeDialogSprites();

class TExitMenu {
  public:
    explicit TExitMenu(Screens& program) : P(program) {}

    uint8_t Selected = dcYes;
    Handle FrameSprite = 0, YesSprite = 0, NoSprite = 0, YesLitSprite = 0, NoLitSprite = 0;
    long double YesHighlight = 0, NoHighlight = 1;

    void MakeSprites();
    // The box alone (the dialog's layer) and its two buttons (another: "Please wait..." has
    // none).
    void ShowScreen();
    void HideScreen();
    void ShowButtons();
    void HideButtons();
    void DrawScreen();
    void ToggleChoice();

    void ExitGameYes();
    void ExitGameNo();
    void ExitToMenuYes();
    void ExitToMenuNo();
    void ClearScoresYes();
    void ClearScoresNo();
    // The send-result dialog (and its retry after a failed connection).
    void SendResultYes();
    void SendResultNo();
    // Yes and No of the state the dialog is in (the send-result and online-client states
    // included); nothing in a state without buttons.
    void Answer(uint8_t choice);
    // Enter: the answer of the selected button.
    void AnswerSelected() { Answer(Selected); }

  private:
    Screens& P;
};
