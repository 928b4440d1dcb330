/*
 * Draws the table of play keys and changes them. Selected is a line counted from 1, so it stands
 * one above the action's index, and Slot is the key column. Choose enters the waiting state; Bind
 * then takes a scan code, returns to the list and either saves the new keys or leaves a refusal
 * text for DrawScreen. The program's game state, not a flag kept here, tells DrawScreen and
 * KeyText that a key is awaited.
 */
#include "menus/controls_menu.h"

#include "menus/key_names.h"
#include "menus/menu_common.h"
#include "menus/player_files.h"
#include "menus/screens.h"

namespace {

struct ActionRow {
    const char* name;
    const char* pad; // the pad buttons that play it
};

// Indexed by ControlAction, so the rows must stay in that enum's order; a row left out at the end
// would hold null texts.
constexpr ActionRow kRows[caCount] = {
    {"LEFT", "D-PAD / STICK"},
    {"RIGHT", "D-PAD / STICK"},
    {"AIM UP, JUMP", "D-PAD UP"},
    {"JUMP", "A"},
    {"LIE DOWN", "B / D-PAD DOWN"},
    {"HOLD TO AIM", "LT"},
    {"FIRE", "X / RT"},
    {"CHARGE S", "RB"},
    {"PAUSE", "START"},
};

constexpr TVector2 kTextScale{0.4f, 0.4f};
constexpr float kTop = 3.3f, kLineStep = 1.05f;
constexpr float kNameX = -15.2f, kKeyX[2] = {-10.6f, -7.4f}, kPadX = -4.2f;

float LineY(int line) {
    return kTop - kLineStep * static_cast<float>(line - 1);
}

void Print(Screens& p, const std::string& text, float x, float y) {
    iPrint(text, {x, y}, kTextScale, 0.1f, p.Assets.MainFont);
}

// A key is refused only when it is the one key of another action (BindKey).
std::string RefusalOf(const TControls& c, uint8_t key) {
    // Names the first action, in row order, that holds the key. The empty text for a key nobody
    // holds reads as no refusal in DrawScreen.
    for (int a = 0; a < caCount; ++a)
        for (uint8_t k : c.Keys[size_t(a)])
            if (k == key)
                return std::string(PlayKeyName(key)) + " IS " + kRows[a].name +
                       "'S ONLY KEY - GIVE IT ANOTHER FIRST";
    return {};
}

} // namespace

const char* ActionName(ControlAction action) {
    return action < caCount ? kRows[action].name : "";
}

const char* ActionPadButtons(ControlAction action) {
    return action < caCount ? kRows[action].pad : "";
}

std::string ActionKeysText(const TControls& c, ControlAction action) {
    std::string text;
    for (uint8_t key : c.Keys[action]) {
        if (key == 0) continue;
        if (!text.empty()) text += ", ";
        text += PlayKeyName(key);
    }
    return text;
}

void TControlsMenu::MakeSprites() {
    using menus::MakeMenuSprite;
    PanelSprite = MakeMenuSprite({"data/Frame.png", {12.5f, 10}, {-7, -2}});
    LabelSprite = MakeMenuSprite({"data/ControlsLabel.png", {11.25f, 5}, {8, 8}});
    Selected = 1;
    Slot = 0;
    Shown_ = false;
}

void TControlsMenu::ShowScreen() {
    iSpriteShow(PanelSprite);
    iSpriteShow(LabelSprite);
    Shown_ = true;
}

void TControlsMenu::HideScreen() {
    iSpriteHide(PanelSprite);
    iSpriteHide(LabelSprite);
    const Handle all[] = {PanelSprite, LabelSprite};
    P.engine.letGoOfPictures(all); // decoded again when the screen is next opened
    // Hiding prints is not limited to this screen's own text, so it is done only if this screen
    // was shown; otherwise another screen's text would vanish.
    if (Shown_) iPrintsHide();
    Shown_ = false;
    Refusal.clear();
}

void TControlsMenu::DrawScreen() {
    iPrintsHide();
    iPrintColorSet(0.62f, 0.71f, 0.85f, 1);
    Print(P, "ACTION", kNameX, kTop + 1.3f);
    Print(P, "KEYS", kKeyX[0], kTop + 1.3f);
    Print(P, "PAD", kPadX, kTop + 1.3f);
    for (int a = 0; a < caCount; ++a) {
        const int line = a + 1;
        const float y = LineY(line);
        const bool selected = line == Selected;
        selected ? menus::PrintWhite() : menus::PrintGrey();
        Print(P, kRows[a].name, kNameX, y);
        Print(P, kRows[a].pad, kPadX, y);
        for (int slot = 0; slot < kKeysPerAction; ++slot) {
            if (selected && slot == Slot)
                iPrintColorSet(1, 0.85f, 0.3f, 1);
            else
                selected ? menus::PrintWhite() : menus::PrintGrey();
            Print(P, KeyText(ControlAction(a), slot), kKeyX[slot], y);
        }
    }
    Selected == kControlsDefaultsLine ? iPrintColorSet(1, 0.85f, 0.3f, 1) : menus::PrintGrey();
    Print(P, "DEFAULTS", kNameX, LineY(kControlsDefaultsLine) - 0.4f);
    const bool waiting = P.GameState() == gsControlsKeyWait;
    // The prompt and the refusal share one place, so an old refusal is dropped here to let the
    // prompt appear.
    if (waiting) Refusal.clear();
    if (Refusal.empty()) {
        iPrintColorSet(0.62f, 0.71f, 0.85f, 1);
        Print(P, waiting ? "PRESS A KEY  -  ESC CANCELS" : "ENTER CHANGES  -  ESC BACK", kNameX,
              LineY(kControlsDefaultsLine) - 1.6f);
    } else {
        iPrintColorSet(1, 0.45f, 0.35f, 1);
        Print(P, Refusal, kNameX, LineY(kControlsDefaultsLine) - 1.6f);
    }
    // The print colour stays set between calls, so it is put back to white for whatever prints
    // next.
    menus::PrintWhite();
}

std::string TControlsMenu::KeyText(ControlAction action, int slot) const {
    if (P.GameState() == gsControlsKeyWait && action + 1 == Selected && slot == Slot) return "...";
    const uint8_t key = P.Controls.Keys[action][size_t(slot)];
    return key ? std::string(PlayKeyName(key)) : "-";
}

void TControlsMenu::Open() {
    P.ChangeState(gsControls);
}

void TControlsMenu::Leave() {
    P.ChangeState(gsOptions);
}

void TControlsMenu::MoveSelection(bool up) {
    if (up)
        Selected = Selected <= 1 ? kControlsDefaultsLine : Selected - 1;
    else
        Selected = Selected >= kControlsDefaultsLine ? 1 : Selected + 1;
    Refusal.clear();
    menus::PlayChangeSound(P);
}

void TControlsMenu::MoveSlot() {
    Slot = 1 - Slot;
    Refusal.clear();
    menus::PlayChangeSound(P);
}

void TControlsMenu::Choose() {
    if (Selected == kControlsDefaultsLine)
        RestoreDefaults();
    else
        P.ChangeState(gsControlsKeyWait);
}

bool TControlsMenu::Bind(int scanCode) {
    // A false return leaves the waiting state as it was. Codes above 255 are turned away before
    // the cast to uint8_t would cut them to another key, and 0 because it marks an empty slot.
    if (Selected < 1 || Selected > caCount || scanCode <= 0 || scanCode > 255 ||
        PlayKeyName(scanCode).empty())
        return false;
    // The state changes before Refusal is set, since a draw while still waiting would clear the
    // text. A refused key also returns true: it was dealt with, though not bound.
    P.ChangeState(gsControls);
    const uint8_t key = uint8_t(scanCode);
    if (BindKey(P.Controls, ControlAction(Selected - 1), Slot, key))
        WriteControls(P);
    else
        Refusal = RefusalOf(P.Controls, key);
    return true;
}

void TControlsMenu::RestoreDefaults() {
    const TControls defaults = DefaultControls();
    // Only the keys are copied, so anything else held in Controls keeps its value.
    P.Controls.Keys = defaults.Keys;
    WriteControls(P);
    menus::PlayChangeSound(P);
}
