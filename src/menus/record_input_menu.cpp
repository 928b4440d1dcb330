#include "menus/record_input_menu.h"

#include "menus/menu_common.h"
#include "menus/screens.h"

namespace {

constexpr float kTextX = -5.5f;
constexpr const char* kUnderline = "____________________";

// The state in which an item is current: typing into a line, or the buttons.
uint8_t StateOfItem(uint8_t item) {
    if (item == eiName) return gsEntryName;
    if (item == eiCountry) return gsEntryCountry;
    return gsEntryForm;
}

} // namespace

void TRecordInputMenu::MakeSprites() {
    FrameSprite = menus::MakeMenuSprite({"data/Frame.png", {12, 12}, {0, 0}});
    // The form opens over the finished game: in front of its HUD, which is made anew each
    // level and so would lie over an older sprite of the same priority. Its texts are
    // printed over every sprite anyway.
    iSpritePrioritySet(FrameSprite, 0);
    Caret.Make(0);
    Selection = eiName;
    LastBlink = 0;
    BlinkInterval = 0.5;
    CaretOn = 1;
}

void TRecordInputMenu::ShowEntryForm() {
    iSpriteShow(FrameSprite);
}

void TRecordInputMenu::HideEntryForm() {
    iSpriteHide(FrameSprite);
    Caret.Hide();
}

void TRecordInputMenu::MoveEntrySelection(bool up) {
    if (Selection == eiName)
        Selection = up ? eiCancel : eiCountry;
    else if (Selection == eiCancel)
        Selection = up ? eiOk : eiName;
    else
        Selection = static_cast<uint8_t>(up ? Selection - 1 : Selection + 1);
    P.ChangeState(StateOfItem(Selection));
}

void TRecordInputMenu::SelectItem(uint8_t item) {
    Selection = item;
    if (item == eiName || item == eiCountry) P.ChangeState(StateOfItem(item));
}

// A line of text: typed (white with the blinking caret) in its typing state, otherwise
// white when selected and grey when not.
void TRecordInputMenu::DrawLine(uint8_t item, uint8_t typingState, const std::string& text,
                                float y) {
    const TVector2 at{kTextX, y}, scale{0.3f, 0.3f};
    if (P.GameState() == typingState) {
        const long double now = iSystemTimer();
        if (now - LastBlink > BlinkInterval) {
            LastBlink = now;
            CaretOn = CaretOn ? 0 : 1;
        }
        menus::PrintWhite();
        Caret.Place(CaretOn != 0, text, at, scale, P.Assets.MainFont);
    } else if (Selection == item) {
        menus::PrintWhite();
    } else {
        menus::PrintGrey();
    }
    iPrint(text, at, scale, 0.1f, P.Assets.MainFont);
}

void TRecordInputMenu::DrawEntryForm() {
    const Handle font = P.Assets.MainFont;
    const TVector2 small{0.3f, 0.3f};
    auto grey = [&](const std::string& text, float y) {
        menus::PrintGrey();
        iPrint(text, {kTextX, y}, small, 0.1f, font);
    };
    iPrintsHide();
    // The caret stands after the line being typed; in the buttons' state there is none.
    if (P.GameState() == gsEntryForm) Caret.Hide();
    grey("Your score is " + std::to_string(P.Game.GetScore()), 4.2f);
    grey("Please enter your name:", 1.2f);
    if (Selection == eiName) grey(kUnderline, 0.2f);
    DrawLine(eiName, gsEntryName, NameText(), 0.2f);
    grey("Your country:", -0.8f);
    if (Selection == eiCountry) grey(kUnderline, -1.8f);
    DrawLine(eiCountry, gsEntryCountry, CountryText(), -1.8f);
    const TVector2 big{0.5f, 0.5f};
    Selection == eiOk ? menus::PrintWhite() : menus::PrintGrey();
    iPrint("OK", {kTextX, -5.3f}, big, 0.1f, font);
    Selection == eiCancel ? menus::PrintWhite() : menus::PrintGrey();
    iPrint("CANCEL", {kTextX, -6.8f}, big, 0.1f, font);
    menus::PrintWhite();
}
