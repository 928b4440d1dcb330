// Operations of the menus, the level and the high-score table that the frame dispatch,
// the engine start and the form's timers call. Each member is named after the operation
// it stands for; whoever builds that operation sets the member once (usually where the
// Program is put together). An unset member is simply not called.
#pragma once

#include <functional>
#include <string>

// The four operations every menu screen has.
struct ScreenHooks {
    std::function<void()> MakeSprites; // at every engine start
    std::function<void()> ShowScreen;
    std::function<void()> HideScreen;
    std::function<void()> DrawScreen; // once per frame while the screen's state is current
};

struct GameHooks {
    // Input, the first three steps of every frame.
    std::function<void()> HandleKeys;
    std::function<void()> TrackPointer;
    std::function<void()> HandleClicks;

    // Screens.
    ScreenHooks MainMenu, Help, HighScores, Options, EntryForm, Dialog;

    // At the end of a game: true when the score enters the high-score table (the entry
    // form is then shown by it).
    std::function<bool()> CheckHighScore;

    // Level start and world update.
    std::function<void()> StartLevel, UpdateWorld;
    // Saved game: LoadGame is false when the saved game could not be read whole (then no
    // world is left half built and the program opens at the main menu).
    std::function<void()> SaveGame;
    std::function<bool()> LoadGame;
};
