/*
 * Turns a state into the set of sprites and screens on view, and moves from one set to the next.
 * LayersOf takes the state's bits from its row of the state table; ChangeLayers compares two such
 * sets and calls the hide or show function of each layer that differs. A layer in both sets is not
 * touched, so it is not hidden and set up again.
 */
#include "shell/layers.h"
#include "shell/loading_bar.h"

#include "shell/engine_init.h"
#include "shell/shell.h"
#include "shell/state_table.h"
#include "view/world_ops.h"
#include "world/scenery.h"

namespace {

void ShowLoading(Shell& p) {
    const auto& s = p.Assets;
    // A new game's first level is a city level; its counter is set up as the game starts.
    const bool train = p.Game.WorldReady && IsTrainLevel(p.Game.GetLevel() + 1);
    iSpriteShow(train ? s.TrainLoadingSprite : s.CityLoadingSprite);
    // The bar goes back to its first step before it is shown, so the step an earlier load ended on
    // is not seen.
    SetLoadingBarStep(p, 1);
    iSpriteShow(s.LoadingBarSprite);
    // Draws the picture now instead of waiting for the frame to end; ChangeLayers has already
    // hidden the layers that leave.
    iRender();
}

// Hides both pictures, so it need not know which one ShowLoading chose.
void HideLoading(Shell& p) {
    const auto& s = p.Assets;
    for (Handle sprite : {s.CityLoadingSprite, s.TrainLoadingSprite, s.LoadingBarSprite})
        iSpriteHide(sprite);
}

// One bit of Layer with its two functions. The sixteen rows use up a uint16_t, so another layer
// needs a wider type in the masks too.
struct LayerRow {
    Layer layer;
    void (*show)(Shell&);
    void (*hide)(Shell&);
};

// In the order they are hidden and shown.
constexpr LayerRow kLayers[] = {
    {lyMenuBackground, [](Shell& p) { iSpriteShow(p.Assets.MenuBackgroundSprite); },
     [](Shell& p) { iSpriteHide(p.Assets.MenuBackgroundSprite); }},
    {lyMainMenu, [](Shell& p) { p.MainMenuObj.ShowScreen(); },
     [](Shell& p) { p.MainMenuObj.HideScreen(); }},
    {lyOptions, [](Shell& p) { p.OptMenuObj.ShowScreen(); },
     [](Shell& p) { p.OptMenuObj.HideScreen(); }},
    {lyControls, [](Shell& p) { p.ControlsMenuObj.ShowScreen(); },
     [](Shell& p) { p.ControlsMenuObj.HideScreen(); }},
    {lyHelp, [](Shell& p) { p.HelpMenuObj.ShowScreen(); },
     [](Shell& p) { p.HelpMenuObj.HideScreen(); }},
    {lyTable, [](Shell& p) { p.RecordsMenuObj.ShowScreen(); },
     [](Shell& p) { p.RecordsMenuObj.HideScreen(); }},
    {lyDialog, [](Shell& p) { p.ExitMenuObj.ShowScreen(); },
     [](Shell& p) { p.ExitMenuObj.HideScreen(); }},
    {lyDialogButtons, [](Shell& p) { p.ExitMenuObj.ShowButtons(); },
     [](Shell& p) { p.ExitMenuObj.HideButtons(); }},
    {lyStartChoice, [](Shell& p) { p.StartChoiceObj.ShowButtons(); },
     [](Shell& p) { p.StartChoiceObj.HideButtons(); }},
    {lyDailyWait, [](Shell& p) { p.StartChoiceObj.Spinner.Show(); },
     [](Shell& p) { p.StartChoiceObj.Spinner.Hide(); }},
    {lyWorldScores, [](Shell& p) { p.WorldScoresObj.ShowScreen(); },
     [](Shell& p) { p.WorldScoresObj.HideScreen(); }},
    {lyEntryForm, [](Shell& p) { p.RecordInputMenuObj.ShowEntryForm(); },
     [](Shell& p) { p.RecordInputMenuObj.HideEntryForm(); }},
    {lyWorld, [](Shell& p) { ShowGameSprites(p); }, [](Shell& p) { HideGameSprites(p); }},
    {lyGameOver, [](Shell& p) { iSpriteShow(p.Assets.GameOverSprite); },
     [](Shell& p) { iSpriteHide(p.Assets.GameOverSprite); }},
    {lyLoading, ShowLoading, HideLoading},
    {lyCursor, [](Shell& p) { iSpriteShow(p.Assets.CursorSprite); },
     [](Shell& p) { iSpriteHide(p.Assets.CursorSprite); }},
};

} // namespace

uint16_t LayersOf(const Shell& p, uint8_t state) {
    uint16_t layers = StateRowOf(state).layers;
    // A finished game's screens that came back without their world stand on the menus'
    // background.
    if ((layers & lyWorld) && !p.Game.WorldReady)
        layers = static_cast<uint16_t>((layers & ~lyWorld) | lyMenuBackground);
    return layers;
}

void ChangeLayers(Shell& p, uint16_t from, uint16_t to) {
    // Going from world and cursor (0x900) to world and game-over picture (0x300), this loop hides
    // the cursor, the next shows the picture, and the world stays.
    for (const LayerRow& row : kLayers)
        if ((from & row.layer) && !(to & row.layer)) row.hide(p);
    for (const LayerRow& row : kLayers)
        if ((to & row.layer) && !(from & row.layer)) row.show(p);
}
