#include "menus/caret.h"

#include "menus/menu_common.h"

namespace {
// A capital of a print at scale 1 is one unit tall below its top; the bar stands a little
// taller than the capitals, one step of spacing after the last character.
constexpr float kHeight = 1.15f, kWidth = 0.1f, kGap = 0.12f;
} // namespace

void TextCaret::Make(int priority) {
    // The underline's picture, upright: a thin gold bar drawn nearly to its ends.
    Sprite = menus::MakeMenuSprite({"data/Underline.png", {1, 1}, {0, 0}});
    iSpritePrioritySet(Sprite, priority);
}

void TextCaret::Place(bool on, const std::string& text, TVector2 at, TVector2 scale, Handle font) {
    if (!on) {
        Hide();
        return;
    }
    const float width = kWidth * scale.y, height = kHeight * scale.y;
    const float x = at.x + iTextWidth(text, scale, 0.1f, font) + kGap * scale.x + width / 2;
    iSpriteScaleSet(Sprite, {width / 1.12f, height / 1.6f});
    iSpriteLocationSet(Sprite, {x, at.y - 0.5f * scale.y});
    iSpriteShow(Sprite);
}

void TextCaret::Hide() {
    iSpriteHide(Sprite);
}
