#include "shell/engine_init.h"
#include "menus/daily_run.h"

#include "core/asset_names.h"
#include "core/controls.h"
#include "menus/menu_common.h"
#include "menus/music.h"
#include "menus/player_files.h"
#include "shell/frame.h"
#include "shell/layers.h"
#include "shell/loading_bar.h"
#include "shell/restart.h"
#include "shell/shell.h"
#include "shell/state_table.h"
#include "view/image_cache.h"
#include "view/world_ops.h"
#include "world/scenery.h"

#include <string>
#include <utility>

namespace {

constexpr const char* kMesh = "data/sprite.x";
constexpr const char* kCityLoading = "data/loading1.jpg";
constexpr const char* kMenuBackground = "data/background.png";
constexpr const char* kBarSteps = "data/l%d.png";
constexpr const char* kCursorFrames = "data/cur%d.png";

// A shell sprite seen through the main camera, showing one picture.
Handle ShellSprite(Shell& p, const std::string& image, TVector2 scale) {
    Handle sprite = iSpriteCreate(kMesh, p.Assets.MainCamera);
    iSpriteTextureSwap(sprite, iTextureCreate(image));
    iSpriteScaleSet(sprite, scale);
    return sprite;
}

// One step of the bar: its picture changes and is drawn at once.
void BarStep(Shell& p, int step) {
    SetLoadingBarStep(p, step);
    iRender();
}

// A game interrupted by a restart is read back, with the high-score entry kept with it.
void RestoreGame(Shell& p) {
    if (!InGameStates(p.GameState()) || p.ResultWithoutWorld == 1) return;
    SetUpWorld(p);
    const uint8_t s = p.GameState();
    // Saved between two levels: the coming level start makes the next level's objects.
    const auto entry = LoadGame(p, HasStateFlag(s, kLevelCaption) || HasStateFlag(s, kBuildsLevel));
    if (!entry) {
        p.StartInState(gsMainMenu);
        p.InMenus = 1;
        return;
    }
    p.EntryPosition = entry->Position;
    p.RecordInputMenuObj.NameLength = entry->NameLength;
    p.RecordInputMenuObj.NameLine = entry->Name;
}

} // namespace

std::vector<std::string> FirstPictures() {
    std::vector<std::string> files = {kCityLoading, NumberedName(kBarSteps, 1), kMenuBackground};
    for (auto& button : TMainMenu::FirstPictures()) files.push_back(std::move(button));
    files.push_back(NumberedName(kCursorFrames, 1));
    return files;
}

void EngineInit(Shell& p) {
    auto& s = p.Assets;
    // Timers enabled here count from this frame.
    p.FrameTick = GetTickCount();

    iEscEnable(0);
    PrepareWorld(p);
    iTextureMipLevelsSet(1);

    s.GameMusic = iSoundOggCreate("sound/Game.ogg", 0, 0);
    s.MenuMusic = iSoundOggCreate("sound/Menu.ogg", 0, 0);
    PlayMusic(p, "1");

    s.CityLoadingSprite = ShellSprite(p, kCityLoading, {20, 15});
    iSpritePrioritySet(s.CityLoadingSprite, 1);
    s.TrainLoadingSprite = ShellSprite(p, "data/loading2.jpg", {20, 15});
    iSpritePrioritySet(s.TrainLoadingSprite, 1);
    iSpriteShow(s.CityLoadingSprite);

    s.LoadingBarTextures[1] = iTextureCreate(NumberedName(kBarSteps, 1));
    s.LoadingBarSprite = iSpriteCreate(kMesh, s.MainCamera);
    iSpriteScaleSet(s.LoadingBarSprite, {13, 1.7f});
    iSpriteLocationSet(s.LoadingBarSprite, {0, -7.35f});
    iSpritePrioritySet(s.LoadingBarSprite, 1);
    s.LoadingBarStep = 0;
    SetLoadingBarStep(p, 1);
    iSpriteShow(s.LoadingBarSprite);
    iRender();

    for (int i = 2; i <= 10; ++i)
        s.LoadingBarTextures[i] = iTextureCreate(NumberedName(kBarSteps, i));
    BarStep(p, 2);

    s.MenuBackgroundSprite = MakeImageSprite(kMesh, kMenuBackground, 1, 1);
    iSpriteScaleSet(s.MenuBackgroundSprite, {20, 15});
    iSpritePrioritySet(s.MenuBackgroundSprite, 2);
    s.GameOverSprite = MakeImageSprite(kMesh, "data/GameOver.png", 1, 1);
    iSpriteScaleSet(s.GameOverSprite, {20, 15});
    iSpriteLocationSet(s.GameOverSprite, {0, 0});
    // In front of the whole play screen, the HUD made anew each level included.
    iSpritePrioritySet(s.GameOverSprite, -1);

    RestoreGame(p);
    KeepResumedGame(p);

    BarStep(p, 3);
    p.MainMenuObj.MakeSprites();
    BarStep(p, 4);
    p.HelpMenuObj.MakeSprites();
    BarStep(p, 5);
    p.RecordsMenuObj.MakeSprites();
    BarStep(p, 6);
    p.OptMenuObj.MakeSprites();
    p.ControlsMenuObj.MakeSprites();
    ApplyStatePadKeys(p);
    BarStep(p, 7);
    p.RecordInputMenuObj.MakeSprites();
    BarStep(p, 8);
    p.ExitMenuObj.MakeSprites();
    p.StartChoiceObj.MakeSprites();
    p.WorldScoresObj.MakeSprites();
    BarStep(p, 9);

    iTextureMipLevelsSet(0);
    s.MainFont = iFontCreate("data/_font/Haettenschweiler.wid", s.MainCamera);
    BarStep(p, 10);
    iTextureMipLevelsSet(1);

    s.CursorSprite = iSpriteCreate(kMesh, s.MainCamera);
    iMouseReset({0.5f, 0.5f});
    for (int i = 1; i <= 15; ++i)
        s.CursorTextures[i] = iTextureCreate(NumberedName(kCursorFrames, i));
    s.CursorFrame = 1;
    s.CursorFrameTick = GetTickCount();
    iSpriteTextureSwap(s.CursorSprite, s.CursorTextures[1]);

    p.OptSettings = p.Settings;

    iSpriteLocationSet(s.CursorSprite, {0.5f, 0.5f});
    // In front of every sprite: the HUD, the entry form over it and the game-over picture
    // (the cursor is hidden while that shows).
    iSpritePrioritySet(s.CursorSprite, -2);

    // The screen of the state the program starts in.
    const uint8_t state = p.GameState();
    ChangeLayers(p, 0, LayersOf(p, state));
    if (HasStateFlag(state, kWorldBehind)) RaiseMovingSprites(p);
    StateRowOf(state).restore(p);

    LoadSounds(p);

    iSpriteHide(s.CityLoadingSprite);
    iSpriteHide(s.LoadingBarSprite);
    iFrqSet(0.015f);

    // The menu's Start needs the engine's shared objects, made above.
    if (const int32_t level = p.Form.LaunchLevel; level > 0 && state == gsMainMenu) {
        SetUpWorld(p);
        // The level start raises the number before it builds.
        p.Game.SetLevel(level - 1);
        p.MainMenuObj.StartGame();
    }
    p.Form.LaunchLevel = 0;
    if (std::exchange(p.Form.LaunchDaily, false) && state == gsMainMenu) ChooseDailyRun(p);
}

void EngineExit(Shell&) {
    iExit();
}

void StartGameAtLaunch(Shell& p, int32_t firstLevel) {
    // A restart brings back its own game.
    if (p.GameState() == gsMainMenu) p.Form.LaunchLevel = firstLevel;
}

void StartDailyRunAtLaunch(Shell& p) {
    if (p.GameState() != gsMainMenu) return;
    p.Form.LaunchDaily = true;
    p.DailyLaunch = true;
}
