#include "menus/record_input_menu.h"

#include "menus/menu_common.h"
#include "menus/screens.h"

namespace {

using namespace entry_form;

// The texts: the score in the titles' gold, the labels in the options' blue, the lines in
// white, all at sizes read at a glance.
constexpr float kTextX = -5.9f;
constexpr TVector2 kScoreScale{0.6f, 0.6f}, kLabelScale{0.45f, 0.45f}, kLineScale{0.5f, 0.5f};
constexpr float kScoreY = 5.9f, kLabelAbove = 1.5f;

// The state in which an item is current: typing into a line, or the buttons.
uint8_t StateOfItem(uint8_t item) {
    if (item == eiName) return gsEntryName;
    if (item == eiCountry) return gsEntryCountry;
    return gsEntryForm;
}

Handle FieldSprite(const char* file, TVector2 at) {
    const Handle sprite = menus::MakeMenuSprite({file, {8.25f, 0.85f}, at});
    iSpritePrioritySet(sprite, 0);
    return sprite;
}

Handle ButtonSprite(const char* file, TVector2 at) {
    const Handle sprite = menus::MakeMenuSprite({file, {3.2f, 1.6f}, at});
    iSpritePrioritySet(sprite, 0);
    return sprite;
}

void PrintLabel(const std::string& text, TVector2 field, Handle font) {
    iPrintColorSet(0.62f, 0.71f, 0.85f, 1);
    iPrint(text, {kTextX, field.y + kLabelAbove}, kLabelScale, 0.1f, font);
}

} // namespace

void TRecordInputMenu::MakeSprites() {
    FrameSprite = menus::MakeMenuSprite({"data/Frame.png", {12, 12}, {0, 0}});
    // The form opens over the finished game: in front of its HUD, which is made anew each
    // level and so would lie over an older sprite of the same priority. Its texts are
    // printed over every sprite anyway; its fields and buttons, made after the frame, lie
    // over it.
    iSpritePrioritySet(FrameSprite, 0);
    const TVector2 fields[2] = {kNameField, kCountryField};
    for (int i = 0; i < 2; ++i) {
        FieldSprites[size_t(i)] = FieldSprite("data/PField.png", fields[i]);
        FieldLitSprites[size_t(i)] = FieldSprite("data/AField.png", fields[i]);
    }
    OkSprite = ButtonSprite("data/PEMOk.png", kOkButton);
    OkLitSprite = ButtonSprite("data/AEMOk.png", kOkButton);
    CancelSprite = ButtonSprite("data/PEMCancel.png", kCancelButton);
    CancelLitSprite = ButtonSprite("data/AEMCancel.png", kCancelButton);
    OkLight = CancelLight = 0;
    menus::SetLight(OkLitSprite, OkLight);
    menus::SetLight(CancelLitSprite, CancelLight);
    Caret.Make(0);
    Selection = eiName;
    LastBlink = 0;
    BlinkInterval = 0.5;
    CaretOn = 1;
}

void TRecordInputMenu::ShowEntryForm() {
    const Handle sprites[] = {FrameSprite, OkSprite, OkLitSprite, CancelSprite, CancelLitSprite};
    menus::ShowSprites(sprites);
    ShowField(eiName);
    ShowField(eiCountry);
}

// A field shows its selected picture while its item is selected, its plain one otherwise.
void TRecordInputMenu::ShowField(uint8_t item) {
    const size_t i = item == eiName ? 0 : 1;
    const bool selected = Selection == item;
    iSpriteShow(selected ? FieldLitSprites[i] : FieldSprites[i]);
    iSpriteHide(selected ? FieldSprites[i] : FieldLitSprites[i]);
}

void TRecordInputMenu::HideEntryForm() {
    const Handle sprites[] = {FrameSprite, OkSprite, OkLitSprite, CancelSprite, CancelLitSprite};
    menus::HideSprites(sprites);
    menus::HideSprites(FieldSprites);
    menus::HideSprites(FieldLitSprites);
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

// A line of text in its field: typed (with the blinking caret) in its typing state; the
// field drawn selected while its item is.
void TRecordInputMenu::DrawLine(uint8_t item, bool typing, const std::string& text,
                                TVector2 field) {
    ShowField(item);
    // The capitals stand in the middle of the field.
    const TVector2 at{kTextX, field.y + kLineScale.y / 2};
    if (typing) {
        const long double now = iSystemTimer();
        if (now - LastBlink > BlinkInterval) {
            LastBlink = now;
            CaretOn = CaretOn ? 0 : 1;
        }
        Caret.Place(CaretOn != 0, text, at, kLineScale, P.Assets.MainFont);
    }
    menus::PrintWhite();
    iPrint(text, at, kLineScale, 0.1f, P.Assets.MainFont);
}

void TRecordInputMenu::DrawEntryForm() {
    const Handle font = P.Assets.MainFont;
    iPrintsHide();
    // The caret stands after the line being typed; in the buttons' state there is none.
    if (P.GameState() == gsEntryForm) Caret.Hide();
    iPrintColorSet(1, 0.82f, 0.29f, 1);
    iPrint("Your score is " + std::to_string(P.Game.GetScore()), {kTextX, kScoreY}, kScoreScale,
           0.1f, font);
    PrintLabel("Please enter your name:", kNameField, font);
    DrawLine(eiName, P.GameState() == gsEntryName, NameText(), kNameField);
    PrintLabel("Your country:", kCountryField, font);
    DrawLine(eiCountry, P.GameState() == gsEntryCountry, CountryText(), kCountryField);
    DrawButtons();
}

void TRecordInputMenu::DrawRenaming(std::span<const std::string> why) {
    const Handle font = P.Assets.MainFont;
    iPrintsHide();
    // The service's words where the score stands, in the warnings' red.
    iPrintColorSet(1, 0.35f, 0.3f, 1);
    float y = kScoreY;
    for (const std::string& line : why) {
        iPrint(line, {kTextX, y}, kLabelScale, 0.1f, font);
        y -= 0.75f;
    }
    const bool typing = Selection == eiName;
    if (!typing) Caret.Hide();
    PrintLabel("Please enter another name:", kNameField, font);
    DrawLine(eiName, typing, NameText(), kNameField);
    // The country goes as it went.
    iSpriteHide(FieldSprites[1]);
    iSpriteHide(FieldLitSprites[1]);
    DrawButtons();
}

void TRecordInputMenu::DrawButtons() {
    menus::PrintWhite();
    menus::FadeLight(OkLight, Selection == eiOk);
    menus::FadeLight(CancelLight, Selection == eiCancel);
    menus::SetLight(OkLitSprite, OkLight);
    menus::SetLight(CancelLitSprite, CancelLight);
}
