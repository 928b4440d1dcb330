// The high-score entry form: the finished game's score, the name and country lines the
// player types, OK (store the result and offer to send it) and CANCEL.
#pragma once

#include "engine/engine.h"
#include "menus/caret.h"
#include "menus/text_field.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class Screens;

enum EntryItem : uint8_t { eiName = 1, eiCountry = 2, eiOk = 3, eiCancel = 4 };

// Where the form's items stand, in world units: the two text fields (a box of 13 x 1.2
// round each centre) and the two buttons (a plate of 4.2 x 1.7), in the frame centred on
// the view.
namespace entry_form {
inline constexpr TVector2 kNameField{0.3f, 1.6f}, kCountryField{0.3f, -2.0f};
inline constexpr TVector2 kFieldHalf{6.5f, 0.6f};
inline constexpr TVector2 kOkButton{-2.3f, -5.6f}, kCancelButton{2.9f, -5.6f};
inline constexpr TVector2 kButtonHalf{2.1f, 0.85f};
} // namespace entry_form

class TRecordInputMenu {
  public:
    explicit TRecordInputMenu(Screens& program) : P(program) {}

    uint8_t Selection = eiName;
    Handle FrameSprite = 0;
    // The name's and the country's fields, plain and selected; OK and CANCEL with their
    // lit pictures over them, whose alphas fade as the dialog's buttons do.
    std::array<Handle, 2> FieldSprites{}, FieldLitSprites{};
    Handle OkSprite = 0, OkLitSprite = 0, CancelSprite = 0, CancelLitSprite = 0;
    long double OkLight = 0, CancelLight = 0;
    long double LastBlink = 0, BlinkInterval = 0.5;
    uint8_t CaretOn = 1;
    // Length byte and up to ten letters each. The name stays from one entry to the next;
    // the country is refilled from the settings whenever the form opens.
    uint8_t CountryLength = 0, NameLength = 0;
    std::array<char, 10> CountryLine{}, NameLine{};
    // Typing into the line being typed.
    TextField Typing;
    TextCaret Caret;

    std::string NameText() const { return std::string(NameLine.data(), NameLength); }
    std::string CountryText() const { return std::string(CountryLine.data(), CountryLength); }

    void MakeSprites();
    // The form's frame over the finished game (its texts are printed every frame).
    void ShowEntryForm();
    void HideEntryForm();
    void MoveEntrySelection(bool up);
    // Selects an item from the pointer: a line starts typing into it.
    void SelectItem(uint8_t item);
    void DrawEntryForm();
    // The form asking for another name only, the service's reason above it: the name's field
    // (typed while selected), OK to send under the new name, and CANCEL.
    void DrawRenaming(std::span<const std::string> why);

  private:
    void ShowField(uint8_t item);
    void DrawLine(uint8_t item, bool typing, const std::string& text, TVector2 field);
    void DrawButtons();
    Screens& P;
};
