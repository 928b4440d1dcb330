/*
 * Turns scan codes into key names by searching small tables of consecutive codes. PlayKeyName adds
 * the keys used only in play and falls back on KeyName, which HideKeyText also uses. The names are
 * literals, so the returned views stay valid.
 */
#include "menus/key_names.h"

#include <array>
#include <utility>

namespace {

struct KeyRange {
    int first;
    std::array<std::string_view, 12> names;
};

// Each row names consecutive codes from its first one; codes between rows have no name.
constexpr KeyRange kKeyNames[] = {
    {1, {"ESCAPE"}},
    {2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
    {12, {"-", "=", "BACKSPACE", "TAB"}},
    {16, {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]"}},
    {30, {"A", "S", "D", "F", "G", "H", "J", "K", "L"}},
    {44, {"Z", "X", "C", "V", "B", "N", "M"}},
    {59, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"}},
    {87, {"F11", "F12"}},
};

} // namespace

std::string_view KeyName(int scanCode) {
    for (const KeyRange& r : kKeyNames) {
        // Code 12 is slot 10 of the row starting at 2, which is empty, so the search goes on and
        // finds "-" at slot 0 of the row starting at 12.
        int i = scanCode - r.first;
        // A range's unused slots are empty: the next range may start there.
        if (i >= 0 && i < static_cast<int>(r.names.size()) && !r.names[i].empty())
            return r.names[i];
    }
    return {};
}

std::string_view PlayKeyName(int scanCode) {
    static constexpr std::pair<int, std::string_view> kPlayKeys[] = {
        {28, "ENTER"},  {29, "CTRL"},  {42, "SHIFT"},      {54, "RSHIFT"}, {56, "ALT"},
        {57, "SPACE"},  {82, "PAD 0"}, {156, "PAD ENTER"}, {157, "RCTRL"}, {184, "RALT"},
        {197, "PAUSE"}, {200, "UP"},   {203, "LEFT"},      {205, "RIGHT"}, {208, "DOWN"},
    };
    // Esc must be turned away before the fallback, since KeyName would return "ESCAPE" for it.
    if (scanCode == 1) return {};
    for (const auto& [code, name] : kPlayKeys)
        if (code == scanCode) return name;
    return KeyName(scanCode);
}

std::string HideKeyText(const TSettings& settings) {
    std::string text(KeyName(settings.BossKey));
    if (settings.BossShift == 1) text += "+SHIFT";
    if (settings.BossAlt == 1) text += "+ALT";
    if (settings.BossCtrl == 1) text += "+CTRL";
    return text;
}
