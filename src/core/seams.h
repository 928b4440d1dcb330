// The two places where the frame, the keys and the menus reach code that is put in by
// whoever assembles the program rather than called by name: the level code (so that the
// menus and the frame are tested without building levels) and the high scores (their
// table screen and entry form from src/menus, the table file and online client from src/scores).
// Every handler must be set before the form starts: FormCreate refuses to start and names the one
// missing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

class Program;

// The level start, the world's step in every frame of play, and the saved game.
struct WorldSeam {
    std::function<void()> StartLevel, UpdateWorld;
    std::function<void()> SaveGame;
    // False when the saved game could not be read whole (then no world is left half
    // built and the program opens at the main menu).
    std::function<bool()> LoadGame;
};

// A short text of at most ten characters: its length byte and its characters.
struct TextFieldRef {
    uint8_t* Length = nullptr;
    std::array<char, 10>* Chars = nullptr;
    explicit operator bool() const { return Length && Chars; }
};

// The four operations of a screen.
struct ScreenSeam {
    std::function<void()> MakeSprites; // at every engine start
    std::function<void()> ShowScreen, HideScreen;
    std::function<void()> DrawScreen; // once per frame while the screen's state is current
};

struct ScoreSeam {
    // At the end of a game true when the score enters the table (which then opens the
    // entry form); StoreResult inserts the typed result and opens the send dialog;
    // ResetHighScores writes the default table.
    std::function<bool()> CheckHighScore;
    std::function<void()> StoreResult, ResetHighScores;
    // One run of the online client (the state is already gsSending).
    std::function<void()> StartSending;

    // The high-score table screen and its two buttons.
    ScreenSeam Table;
    std::function<void()> ToggleTableButton, AskClearTable, OpenWorldPage, LeaveTable;
    std::function<void(uint8_t button)> SelectTableButton; // the pointer over a button
    std::function<uint8_t()> TableSelection;               // 1 Clear, 2 View

    // The entry form.
    ScreenSeam EntryForm;
    std::function<void(bool up)> MoveEntrySelection;
    // The pointer over an item: a line starts typing into it.
    std::function<void(uint8_t item)> SelectEntryItem;
    std::function<uint8_t()> EntrySelection; // 1 name, 2 country, 3 OK, 4 CANCEL
    std::function<TextFieldRef()> NameLine, CountryLine;
};

// The name of the first handler of either seam that is not set, or null when all are.
const char* MissingSeamHandler(const Program& p);
