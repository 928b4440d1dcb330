// The eight help pages: the controls, the weapons, the bonuses, scoring and the train levels.

#include "palette.h"
#include "registry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// A line is either plain text or "KEY|what it does".
struct Page {
    std::string title;
    // Every entry takes one row, an empty string included, so blank entries set the spacing and
    // hold the gaps that the game prints into. Eight rows fit: the first sits at y 3.0 and the
    // eighth at 3.0 - 7 * 1.1 = -4.7, while a ninth at -5.8 would fall below the panel's edge at
    // -5.5.
    std::vector<std::string> lines;
};

// The order here is the page numbering: page n is entry n - 1. The count 8 is also written out in
// the "/ 8" label and in the loop of addHelpPages, so adding or removing a page means changing all
// three.
const std::vector<Page> kPages = {
    // The game prints the keys in use and the pad's buttons in the gap (help_menu.cpp).
    {"CONTROLS",
     {"Keys in use, and the pad: change them in Options, CONTROLS.", "", "", "", "", "", "",
      "JUMP, or UP held a moment, jumps; lying, LEFT / RIGHT lunge."}},
    {"AIMING AND FIRING",
     {"CTRL|fire the selected weapon", "Z|stay in place while aiming", "Z + UP|aim up",
      "Z + UP + LEFT/RIGHT|aim diagonally up", "Z + DOWN|aim down",
      "Z + DOWN + LEFT/RIGHT|aim diagonally down", "UP / DOWN walking|aim diagonally"}},
    // The game prints the hide key as set, in the Options' form, in the gap under its line.
    {"GAME KEYS",
     {"PAUSE|pause the game, press again to go on", "ESC|Exit To Menu? (Yes / No)",
      "HIDE KEY|hides the game at once", "", "ENTER+ALT|window / full screen", "",
      "Your game is kept when the program restarts."}},
    {"WEAPONS",
     {"A|gun: fast single shots", "B|spread: three shots in a fan", "C|laser: a straight bolt",
      "D|flame thrower: burns while CTRL is held", "E|plasma: a pulsing shot", "",
      "Pick up a weapon bonus to change weapon."}},
    {"CHARGE WEAPON S",
     {"KEYPAD 0 / X|hold to charge, release to fire", "", "S is always ready, whatever you carry.",
      "The longer you charge (up to 10 steps),", "the bigger the ball.", "",
      "The meter at the top shows the charge."}},
    {"BONUSES",
     {"Bonuses drift across the sky.", "Shoot one down, then walk into it.", "",
      "ENERGY|+1 energy (at most 5)", "ARMOR|+5 armor: hits take armor first",
      "A ... E|a new weapon", "", "Every bonus collected: 50 points."}},
    {"SCORE",
     {"A terrorist falls after two hits.", "Then its 100 token rises and fades.", "",
      "Shoot the 100 down before it is gone,", "then walk into it: 100 points.", "",
      "Killing gives no points by itself!"}},
    {"TRAIN LEVELS",
     {"Every third level is on a moving train.", "Terrorists wait on the wagon roofs.", "",
      "The gaps between the wagons are deadly:", "jump over them!", "",
      "Three lives, five energy each. Good luck."}},
};

// n counts from 1 and must stay within kPages, since the index is not checked.
void drawPage(Canvas& c, const Kit& kit, int n) {
    // 16 x 11.2 units.
    const Page& p = kPages[n - 1];
    // Centred on the origin, the panel leaves a margin of 0.1 unit on all four sides of the
    // picture.
    c.roundRect(-7.9, -5.5, 15.8, 11.0, 0.4);
    c.fill(hex(0x0e1220, 0.75));
    TextStyle title;
    title.cap = 0.8;
    title.fill = kGold;
    title.outlineWidth = 0.06;
    title.align = Align::Left;
    drawText(c, kit.type, p.title, {-7.3, 4.6}, title);
    TextStyle num = title;
    num.cap = 0.45;
    num.align = Align::Right;
    num.fill = hex(0x9fb4d8);
    drawText(c, kit.type, std::to_string(n) + " / 8", {7.3, 4.6}, num);
    c.rect(-7.3, 3.85, 14.6, 0.06);
    c.fill(withAlpha(kGold, 0.7));
    // The descriptions of a page start in one column, after its widest key.
    double widestKey = 0;
    // The column has to be known before the first row is drawn, hence a separate pass. Plain lines
    // and lines with an empty key do not count towards it.
    for (const std::string& line : p.lines)
        if (auto bar = line.find('|'); bar != std::string::npos && bar > 0)
            widestKey = std::max(widestKey, textWidth(c, kit.type, line.substr(0, bar), 0.42));
    // A key's badge ends at its width - 7.05, so the widest one stays 0.55 clear of the column.
    // With a widest key of 3.0 the badge ends at -4.05, the column starts at -3.5, and
    // descriptions have 10.8 units up to the right margin at 7.3.
    const double column = -6.8 + widestKey + 0.3;
    double y = 3.0;
    for (const std::string& line : p.lines) {
        auto bar = line.find('|');
        TextStyle st;
        st.align = Align::Left;
        st.outlineWidth = 0.03;
        if (bar == std::string::npos) {
            st.cap = fitCap(c, kit.type, line, 0.48, 14.6);
            st.fill = hex(0xe8eef8);
            drawText(c, kit.type, line, {-7.3, y}, st);
        } else {
            // Only the first bar splits the line; a later one would stay in the description.
            std::string key = line.substr(0, bar), what = line.substr(bar + 1);
            if (!key.empty()) {
                // Measured at 0.42, the size used for the column and for drawing the key; the
                // three must change together or the badge no longer fits its text.
                double kw = textWidth(c, kit.type, key, 0.42);
                c.roundRect(-7.35, y - 0.38, kw + 0.3, 0.76, 0.15);
                c.outlined(hex(0x3c4a66), 0.04, hex(0x8a9ab8));
                st.cap = 0.42;
                st.fill = kGold;
                drawText(c, kit.type, key, {-7.2, y}, st);
                st.cap = fitCap(c, kit.type, what, 0.42, 7.3 - column);
                st.fill = hex(0xe8eef8);
                drawText(c, kit.type, what, {column, y}, st);
            } else {
                // More about the line above, under its description.
                st.cap = fitCap(c, kit.type, what, 0.42, 7.3 - column);
                st.fill = hex(0xb8c4d8);
                drawText(c, kit.type, what, {column, y}, st);
            }
        }
        y -= 1.1;
    }
}

} // namespace

void addHelpPages(Registry& r) {
    // n is captured by value, so each picture keeps its own page number after the loop has moved
    // on.
    for (int n = 1; n <= 8; ++n)
        r.picture(
            "data/over" + std::to_string(n) + ".png",
            [n](Canvas& c, const Kit& k) { drawPage(c, k, n); }, 2.0);
}

} // namespace assetgen
