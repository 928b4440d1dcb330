#include "menus/help_menu.h"

#include "menus/controls_menu.h"
#include "menus/key_names.h"
#include "menus/menu_common.h"
#include "menus/screens.h"

#include <string>

namespace {
constexpr TVector2 kButtonScale{5, 2.5f};
constexpr TVector2 kNextAt{-5, -7.8f}, kPreviousAt{-10, -7.8f};
} // namespace

void THelpMenu::MakeSprites() {
    using menus::MakeMenuSprite;
    FrameSprite = MakeMenuSprite({"data/Frame.png", {12.5f, 10}, {-7, -2}});
    LabelSprite = MakeMenuSprite({"data/HelpLabel.png", {11.25f, 5}, {8, 8}});
    NextSprite = MakeMenuSprite({"data/PHMNext.png", kButtonScale, kNextAt});
    PreviousSprite = MakeMenuSprite({"data/PHMPrevious.png", kButtonScale, kPreviousAt});
    NextLitSprite = MakeMenuSprite({"data/AHMNext.png", kButtonScale, kNextAt});
    PreviousLitSprite = MakeMenuSprite({"data/AHMPrevious.png", kButtonScale, kPreviousAt});
    for (int i = 0; i < PageCount; ++i) {
        // The files count from 1 and the array from 0: slot 0 takes data/over1.png, slot 7
        // data/over8.png. The string has to live through the call below, because SpriteSpec holds
        // only a pointer to its text.
        std::string file = "data/over" + std::to_string(i + 1) + ".png";
        PageSprites[i] = MakeMenuSprite({file.c_str(), {10, 7}, {-7, -1}});
    }
    Selected = hbNext;
    Page = 1;
    // Both start lit; the unselected one fades out in the first frames of the screen.
    NextLight = PreviousLight = 1.0;
    menus::SetLight(NextLitSprite, NextLight);
    menus::SetLight(PreviousLitSprite, PreviousLight);
}

void THelpMenu::ShowScreen() {
    iSpriteShow(FrameSprite);
    // Page and the visible sprite must agree: the one shown is PageSprites[Page - 1].
    Page = 1;
    iSpriteShow(PageSprites[0]);
    const Handle rest[] = {LabelSprite, NextSprite, PreviousSprite, NextLitSprite,
                           PreviousLitSprite};
    menus::ShowSprites(rest);
}

void THelpMenu::HideScreen() {
    const Handle all[] = {FrameSprite,    LabelSprite,   NextSprite,
                          PreviousSprite, NextLitSprite, PreviousLitSprite};
    menus::HideSprites(all);
    menus::HideSprites(PageSprites);
    // The pages are large and rarely read: decoded again when the help is next opened.
    P.engine.letGoOfPictures(PageSprites);
    P.engine.letGoOfPictures(all);
    // Prints are cleared only if this screen made them. The main menu hides the help even when it
    // is not open, and that must not wipe another screen's text.
    if (PrintedKeys_) iPrintsHide();
    PrintedKeys_ = false;
}

// At 0.05 a draw, a light that starts at 1.0 takes about 20 draws to go out.
void THelpMenu::DrawScreen() {
    menus::FadeLight(NextLight, Selected == hbNext);
    menus::FadeLight(PreviousLight, Selected == hbPrevious);
    menus::SetLight(NextLitSprite, NextLight);
    menus::SetLight(PreviousLitSprite, PreviousLight);
    PrintKeyList();
}

// The game keys' page shows the hide key as it is set, in the form the options show it.
void THelpMenu::PrintHideKey() {
    // Under the line's description, as close set as the page's own letters.
    constexpr TVector2 scale{0.4f, 0.4f}, at{-11.65f, -1.1f};
    constexpr float spacing = 0.03f;
    const std::string key = HideKeyText(P.Settings);
    iPrintColorSet(1, 0.82f, 0.29f, 1);
    iPrint(key, at, scale, spacing, P.Assets.MainFont);
    iPrintColorSet(0.72f, 0.77f, 0.85f, 1);
    const float after = iTextWidth(key + "  ", scale, spacing, P.Assets.MainFont);
    iPrint("as set in Options", {at.x + after, at.y}, scale, spacing, P.Assets.MainFont);
    menus::PrintWhite();
}

// The first page lists the keys as they are bound now, and the pad's buttons; the third,
// the hide key.
void THelpMenu::PrintKeyList() {
    iPrintsHide();
    PrintedKeys_ = Page == 1 || Page == kGameKeysPage;
    if (Page == kGameKeysPage) PrintHideKey();
    if (Page != 1) return;
    constexpr TVector2 scale{0.35f, 0.35f};
    for (int a = 0; a < caCount; ++a) {
        const float y = 1.3f - 0.72f * static_cast<float>(a);
        const auto action = static_cast<ControlAction>(a);
        iPrintColorSet(0.62f, 0.71f, 0.85f, 1);
        iPrint(ActionName(action), {-14.2f, y}, scale, 0.1f, P.Assets.MainFont);
        menus::PrintWhite();
        iPrint(ActionKeysText(P.Controls, action), {-10.4f, y}, scale, 0.1f, P.Assets.MainFont);
        iPrint(ActionPadButtons(action), {-5.6f, y}, scale, 0.1f, P.Assets.MainFont);
    }
}

void THelpMenu::ToggleButton() {
    Selected = Selected == hbNext ? hbPrevious : hbNext;
}

void THelpMenu::TurnPage(bool forward) {
    // Next on page 8 gives 1, and Previous on page 1 gives 8.
    if (forward)
        Page = Page >= PageCount ? 1 : Page + 1;
    else
        Page = Page <= 1 ? PageCount : Page - 1;
    menus::HideSprites(PageSprites);
    // One page held at a time: each is nearly the whole screen.
    P.engine.letGoOfPictures(PageSprites);
    iSpriteShow(PageSprites[Page - 1]);
}

void THelpMenu::LeaveHelp() {
    P.ChangeState(gsMainMenu);
}
