#include "app/watch_card.h"

#include "menus/menu_common.h"

#include <algorithm>
#include <cctype>

namespace {

// The texts inside the dialog's box, at its left edge as the dialog's own.
constexpr float kTextX = -3.5f, kTextWidest = 7.4f;

// A long verdict ("invalid: ...") is made smaller to stay inside the box.
void Print(const std::string& text, float y, float scale, Handle font) {
    menus::PrintWithin(text, {kTextX, y}, scale, kTextWidest, font);
}

} // namespace

void WatchEndCard::MakeSprites() {
    Sprites = MakeDialogSprites();
    // In front of the whole world, its HUD and its pop-ups included.
    for (Handle s : All()) iSpritePrioritySet(s, -3);
}

void WatchEndCard::Show() {
    menus::ShowSprites(All());
    selected_ = Again;
    yesLight_ = 1;
    noLight_ = 0;
    shown_ = true;
}

void WatchEndCard::Hide() {
    menus::HideSprites(All());
    shown_ = false;
}

void WatchEndCard::Draw(const std::string& verdict, bool verified, int32_t score, Handle font) {
    if (!shown_) return;
    std::string said = verdict;
    if (!said.empty())
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    iPrintColorSet(1, 0.82f, 0.29f, 1);
    Print("Replay over", 2.7f, 0.55f, font);
    if (verified)
        iPrintColorSet(0.55f, 0.9f, 0.55f, 1);
    else
        iPrintColorSet(1, 0.35f, 0.3f, 1);
    Print(said, 1.75f, 0.5f, font);
    menus::PrintWhite();
    Print("Score " + std::to_string(score), 0.8f, 0.55f, font);
    menus::PrintGrey();
    Print("Watch Again?", -0.3f, 0.45f, font);
    menus::PrintWhite();
    menus::FadeLight(yesLight_, selected_ == Again);
    menus::FadeLight(noLight_, selected_ == Leave);
    menus::SetLight(Sprites.yesLit, yesLight_);
    menus::SetLight(Sprites.noLit, noLight_);
}
