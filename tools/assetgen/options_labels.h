// The line labels the options panel carries (data/Options.png), in world units: the game's
// texts and buttons stand beside them.
#pragma once

namespace assetgen {

struct OptionsLabel {
    const char* text;
    double x, y;
};

// In capitals, as every label and button of the menus.
inline constexpr OptionsLabel kOptionsLabels[] = {
    {"DISPLAY", -15.2, 3.9}, // level with the lifted switches
    {"MUSIC", -15.2, 2.0},     {"SOUND", -15.2, 0.1},      {"SCREEN SHAKE", -15.2, -1.8},
    {"COUNTRY", -15.0, -3.55}, {"HIDE KEY", -15.0, -5.95},
};

} // namespace assetgen
