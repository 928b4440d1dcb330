// What the menus and the input handlers call on the high-score screens, the table file
// and the online client, which the scores module builds. That module sets these once
// (like GameHooks); an unset operation is not called, and an unset field reads empty.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

class Program;

// A short text of at most ten characters: its length byte and its characters.
struct TextFieldRef {
    uint8_t* Length = nullptr;
    std::array<char, 10>* Chars = nullptr;
    explicit operator bool() const { return Length && Chars; }
};

struct ScoreScreenLinks {
    // High-score table screen.
    std::function<void()> ToggleTableButton, AskClearTable, OpenWorldPage, LeaveTable;
    std::function<uint8_t()> TableSelection; // 1 Clear, 2 View
    // Entry form.
    std::function<void()> HideEntryForm;
    std::function<void(bool up)> MoveEntrySelection;
    std::function<uint8_t()> EntrySelection; // 1 name, 2 country, 3 OK, 4 CANCEL
    std::function<TextFieldRef()> NameLine, CountryLine;
    // Table file: StoreResult inserts the result and opens the send dialog;
    // ResetHighScores writes the default table and shows the table screen.
    std::function<void()> StoreResult, ResetHighScores;
    // One run of the online client (the state is already gsSending).
    std::function<void()> StartSending;
};

// At the end of a game: true when the score enters the table, which then opens the
// entry form. Until the high-score table is built no score qualifies.
bool ScoreEntersTable(Program& p);
