// The settings record (data/settings.dat) and the restart record (data/boss.dat).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TSettings {
    uint8_t Windowed = 1;
    uint8_t SoundOn = 1;
    uint8_t MusicOn = 1;
    uint8_t CountryLength = 0;
    // Not null-terminated: CountryLength says how many of the characters count, and it must not
    // exceed 10 or CountryText reads past the array.
    std::array<char, 10> Country{};
    uint16_t BossKey = 16; // Q
    uint8_t BossShift = 0;
    uint8_t BossAlt = 1;
    uint8_t BossCtrl = 0;
    uint8_t Reserved = 0;

    std::string CountryText() const { return std::string(Country.data(), CountryLength); }
    // Compares all ten characters, including those beyond CountryLength, so records showing the
    // same text can still differ.
    bool operator==(const TSettings&) const = default;
};

struct TRestartRecord {
    uint8_t StartShown = 0;
    uint8_t SavedState = 0;
    uint8_t SavedInMenus = 0;
    uint8_t Restarted = 0;
    uint8_t OpenHomePage = 0;
    uint8_t OpenScoresPage = 0;
};
