// The game's states: one byte that every screen, the hero, the timers and the online
// client read and change.
#pragma once

#include <cstdint>

enum : uint8_t {
    gsPlaying = 2,
    gsMainMenu = 3,
    gsOptions = 4,
    gsHelp = 6,
    gsOptionsCountryEdit = 7,
    gsOptionsKeyWait = 8,
    gsConfirmExitGame = 9,
    gsHighScores = 10,
    gsConfirmClearScores = 11,
    gsPaused = 12,
    gsLevelIntro = 13,
    gsConfirmExitToMenu = 14,
    gsLevelStart = 15,
    gsEntryForm = 17,
    gsEntryName = 18,
    gsEntryCountry = 19,
    gsHeroDead = 21,
    gsConfirmSendResult = 22,
    gsGameOver = 23,
    gsSending = 24,
    gsConnectFailed = 25,
};

// States in which a game is in progress (saved before a restart, restored after).
constexpr bool InGameStates(uint8_t s) {
    switch (s) {
    case gsPlaying:
    case gsPaused:
    case gsLevelIntro:
    case gsConfirmExitToMenu:
    case gsLevelStart:
    case gsEntryForm:
    case gsEntryName:
    case gsEntryCountry:
    case gsConfirmSendResult:
    case gsGameOver:
    case gsConnectFailed:
        return true;
    default:
        return false;
    }
}

// The values above; a restart record naming anything else is damaged.
constexpr bool KnownState(uint8_t s) {
    switch (s) {
    case gsPlaying:
    case gsMainMenu:
    case gsOptions:
    case gsHelp:
    case gsOptionsCountryEdit:
    case gsOptionsKeyWait:
    case gsConfirmExitGame:
    case gsHighScores:
    case gsConfirmClearScores:
    case gsPaused:
    case gsLevelIntro:
    case gsConfirmExitToMenu:
    case gsLevelStart:
    case gsEntryForm:
    case gsEntryName:
    case gsEntryCountry:
    case gsHeroDead:
    case gsConfirmSendResult:
    case gsGameOver:
    case gsSending:
    case gsConnectFailed:
        return true;
    default:
        return false;
    }
}
