/*
 * Shows the local high-score table and carries out its button presses. MakeSprites has to run
 * first, since showing, hiding and lighting work on the handles it fills. DrawScreen then prints
 * the lines afresh on each call and fades the lit pictures by Selection, which ToggleButton and
 * MoveRow change. The steps that leave for another state hide the printed texts before changing
 * it.
 */
#include "menus/records_menu.h"

#include "menus/menu_common.h"
#include "menus/player_files.h"
#include "menus/screens.h"
#include "scores/score_request.h"

#include <string>

namespace {
constexpr TVector2 kButtonScale{5, 2.5f};
// The centres are 7 apart, and their midpoint, -7.5, is the x of WORLD SCORES below; move the
// three together.
constexpr TVector2 kClearAt{-11, -8}, kViewAt{-4, -8};
// Under Clear and View, as wide as both.
constexpr TVector2 kWorldScale{10.2f, 1.5f}, kWorldAt{-7.5f, -10.6f};
constexpr float kTextScale = 0.4f;
} // namespace

namespace {

// A text whose right end is at x.
void PrintRightAligned(const std::string& text, float right, float y, Handle font) {
    // The width is measured with the same scale, 0.1f and font as the print, or the right end
    // would miss its column. A text 3 units wide ending at 0.4 starts at -2.6.
    const TVector2 scale{kTextScale, kTextScale};
    iPrint(text, {right - iTextWidth(text, scale, 0.1f, font), y}, scale, 0.1f, font);
}

} // namespace

TRecordsMenu::TRecordsMenu(Screens& program) : P(program) {}

void TRecordsMenu::MakeSprites() {
    using menus::MakeMenuSprite;
    TableSprite = MakeMenuSprite({"data/Table.png", {12.5f, 8.75f}, {-7, -0.5f}});
    TitleSprite = MakeMenuSprite({"data/HighScore.png", {11.25f, 5}, {6, 8}});
    ClearSprite = MakeMenuSprite({"data/PRMClear.png", kButtonScale, kClearAt});
    ClearLitSprite = MakeMenuSprite({"data/ARMClear.png", kButtonScale, kClearAt});
    ViewSprite = MakeMenuSprite({"data/PRMView.png", kButtonScale, kViewAt});
    ViewLitSprite = MakeMenuSprite({"data/ARMView.png", kButtonScale, kViewAt});
    WorldSprite = MakeMenuSprite({"data/PRMWorld.png", kWorldScale, kWorldAt});
    WorldLitSprite = MakeMenuSprite({"data/ARMWorld.png", kWorldScale, kWorldAt});
    // Selection and the lights are reset together, so Clear starts fully lit and nothing has to
    // fade in.
    Selection = RowButton = tbClear;
    ClearLight = 1.0;
    ViewLight = WorldLight = 0.0;
    menus::SetLight(ClearLitSprite, ClearLight);
    menus::SetLight(ViewLitSprite, ViewLight);
    menus::SetLight(WorldLitSprite, WorldLight);
}

void TRecordsMenu::ShowScreen() {
    const Handle all[] = {TableSprite, TitleSprite,   ClearSprite, ClearLitSprite,
                          ViewSprite,  ViewLitSprite, WorldSprite, WorldLitSprite};
    menus::ShowSprites(all);
}

void TRecordsMenu::HideScreen() {
    const Handle all[] = {TableSprite, TitleSprite,   ClearSprite, ClearLitSprite,
                          ViewSprite,  ViewLitSprite, WorldSprite, WorldLitSprite};
    menus::HideSprites(all);
    P.engine.letGoOfPictures(all); // decoded again when the table is next opened
    NewEntry = 0;
}

void TRecordsMenu::DrawScreen() {
    iPrintsHide();
    for (int i = 1; i <= kHighScoreCount; ++i) {
        const THighScoreEntry& entry = P.HighScores[i - 1];
        // Places count from 1, so a NewEntry of 0 matches no line.
        if (i == NewEntry)
            iPrintColorSet(1, 0.85f, 0.3f, 1);
        else
            menus::PrintWhite();
        iPrint(entry.NameText(), {kTableNameLeft, TableLineY(i)}, {kTextScale, kTextScale}, 0.1f,
               P.Assets.MainFont);
        PrintRightAligned(std::to_string(entry.Score), kTableScoreRight, TableLineY(i),
                          P.Assets.MainFont);
    }
    // Without this, a highlighted last line would leave its colour set for whatever is printed
    // next.
    menus::PrintWhite();
    menus::FadeLight(ClearLight, Selection == tbClear);
    menus::FadeLight(ViewLight, Selection == tbView);
    menus::FadeLight(WorldLight, Selection == tbWorld);
    menus::SetLight(ClearLitSprite, ClearLight);
    menus::SetLight(ViewLitSprite, ViewLight);
    menus::SetLight(WorldLitSprite, WorldLight);
}

void TRecordsMenu::ToggleButton() {
    if (Selection == tbWorld) return;
    // RowButton follows Selection here, so it already names the button to come back to.
    Selection = RowButton = Selection == tbClear ? tbView : tbClear;
    menus::PlayChangeSound(P);
}

void TRecordsMenu::MoveRow() {
    if (Selection == tbWorld) {
        Selection = RowButton;
    } else {
        // With View selected, one press goes to WORLD SCORES and the next returns to View, not to
        // Clear.
        RowButton = Selection;
        Selection = tbWorld;
    }
    menus::PlayChangeSound(P);
}

void TRecordsMenu::OpenWorldScores() {
    iPrintsHide();
    P.WorldScoresObj.Open();
    P.ChangeState(gsWorldScores);
}

void TRecordsMenu::AskClearTable() {
    iPrintsHide();
    P.ChangeState(gsConfirmClearScores);
    // Set after the state change, so No is the answer selected whatever entering the state does to
    // it.
    P.ExitMenuObj.Selected = dcNo;
}

void TRecordsMenu::OpenWorldPage() {
    OpenPageFromTheGame(P, scores::WorldPageUrl(P.ScoreService), &TRestartRecord::OpenScoresPage);
}

void TRecordsMenu::LeaveTable() {
    iPrintsHide();
    P.ChangeState(gsMainMenu);
}
