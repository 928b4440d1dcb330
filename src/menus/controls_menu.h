// The Controls screen, reached from the options: the play actions with their two keys
// and their pad buttons. Enter or a click on a key waits for a new key (Esc cancels); a
// key that another action holds is swapped with it; Defaults brings back the original keys.
#pragma once

#include "core/controls.h"
#include "engine/engine.h"

#include <cstdint>
#include <string>

class Screens;

// What the screens call an action, and the pad buttons that play it.
const char* ActionName(ControlAction action);
const char* ActionPadButtons(ControlAction action);
// The action's keys as the help page lists them: "CTRL, RCTRL".
std::string ActionKeysText(const TControls& c, ControlAction action);

// Lines 1..9 are the actions in ControlAction order, then Defaults.
constexpr uint8_t kControlsDefaultsLine = caCount + 1;

class TControlsMenu {
  public:
    explicit TControlsMenu(Screens& program) : P(program) {}

    uint8_t Selected = 1;
    int Slot = 0; // the key column of the selected line: 0 first key, 1 second
    Handle PanelSprite = 0, LabelSprite = 0;

    void MakeSprites();
    void ShowScreen();
    void HideScreen();
    void DrawScreen();

    // Opened from the options screen; left with Esc back to it.
    void Open();
    void Leave();
    void MoveSelection(bool up);
    void MoveSlot();
    // Enter on the selected line: wait for a key, or restore the defaults.
    void Choose();
    // The key pressed while waiting; false when it cannot play an action. A key that is
    // another action's only one stays there, and the screen says so.
    bool Bind(int scanCode);
    void RestoreDefaults();

    // The text of a key column ("..." while waiting for it).
    std::string KeyText(ControlAction action, int slot) const;
    bool Shown() const { return Shown_; }

    // Why the last key was not bound, until the selection moves or the next wait begins.
    std::string Refusal;

  private:
    Screens& P;
    bool Shown_ = false;
};
