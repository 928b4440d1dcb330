// The head-up display along the top of the play screen. Each picture leaves room for the
// HUD pieces the game lays over it (lives above the energy row, the score and level lines in
// their own labelled slot at the lower right of the panel).

#include "palette.h"
#include "registry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {
namespace {

constexpr double kRim = 0.06;

void drawPanel(Canvas& c, const Kit& kit) {
    // Panel centre is (0, 9.34); work in world coordinates.
    c.translate(0, -9.34);
    c.rect(-16.1, 6.66, 32.2, 5.4);
    c.linearFill(0, 12, 0, 6.66,
                 {{0, withAlpha(kPanelMid, 0.92)}, {1, withAlpha(kPanelDark, 0.92)}});
    c.rect(-16.1, 6.7, 32.2, 0.12);
    c.fill(hex(0x8a9ab8));
    c.rect(-16.1, 6.66, 32.2, 0.05);
    c.fill(kInk);
    auto slot = [&](double x0, double y0, double x1, double y1) {
        c.roundRect(x0, y0, x1 - x0, y1 - y0, 0.3);
        c.outlined(hex(0x10141c, 0.85), kRim, hex(0x5a6a88));
    };
    slot(-15.7, 7.4, -6.3, 12.2);  // lives above, energy below
    slot(-5.5, 9.4, -4.1, 11.2);   // weapon sign
    slot(-3.2, 10.15, 15.8, 12.2); // charge meter
    slot(7.0, 8.3, 15.8, 10.05);   // score over the level line
    c.rect(-15.4, 10.05, 8.8, 0.05);
    c.fill(hex(0x5a6a88, 0.7));
    TextStyle st;
    st.cap = 0.32;
    st.fill = hex(0x9aaac8);
    drawText(c, kit.type, "WEAPON", {-4.8, 9.05}, st);
    st.align = Align::Left;
    drawText(c, kit.type, "ENERGY", {-15.3, 7.8}, st);
    drawText(c, kit.type, "LIVES", {-10.4, 11.0}, st);
    st.align = Align::Right;
    drawText(c, kit.type, "SCORE", {9.3, 9.52}, st);
    c.rect(7.3, 9.17, 8.2, 0.04);
    c.fill(hex(0x5a6a88, 0.6));
}

void drawEnergy(Canvas& c, const Kit& kit, int cells) {
    // 9.4 x 3.52 units centred at (-11, 10.3). The lives figure covers the upper left, so the
    // energy is one row along the bottom: the heart, five cells and the count out of five.
    const Rgb col = cells <= 1 ? hex(0xf04030) : cells <= 2 ? hex(0xf0b030) : kEnergy;
    for (int i = 0; i < 5; ++i) {
        double x = -3.3 + i * 1.25;
        c.roundRect(x, -1.55, 1.05, 0.7, 0.15);
        bool on = i < cells;
        c.outlined(on ? col : hex(0x303848), kRim);
        if (on) {
            c.roundRect(x + 0.1, -1.05, 0.85, 0.12, 0.06);
            c.fill(lighter(col, 0.5));
        }
    }
    c.save();
    c.translate(-4.05, -1.17);
    c.scale(0.75, 0.75);
    c.moveTo(0, -0.55);
    c.curveTo(-0.9, 0.0, -0.45, 0.75, 0, 0.3);
    c.curveTo(0.45, 0.75, 0.9, 0.0, 0, -0.55);
    c.outlined(cells > 0 ? hex(0xe83040) : hex(0x503038), kRim);
    c.restore();
    TextStyle st;
    st.cap = 0.62;
    st.fill = kMenuText;
    st.outlineWidth = 0.05;
    st.align = Align::Left;
    drawText(c, kit.type, std::to_string(cells) + "/5", {3.0, -1.2}, st);
}

void drawWeaponSign(Canvas& c, const Kit& kit, int w) {
    c.roundRect(-0.42, -0.54, 0.84, 1.08, 0.16);
    c.outlined(weaponColour(w), 0.05);
    c.roundRect(-0.34, 0.12, 0.68, 0.3, 0.1);
    c.fill(lighter(weaponColour(w), 0.35));
    TextStyle st;
    st.cap = 0.62;
    st.fill = kInk;
    drawText(c, kit.type, std::string(1, weaponLetter(w)), {0, -0.02}, st);
}

void drawLives(Canvas& c, const Kit& kit, int lives) {
    // A hero's head badge with the count; with no life left, a grey one. The figure stands
    // at (-12, 11), 1.28 units below the top of the view: the head stays below it.
    const bool none = lives == 0;
    c.save();
    c.translate(-0.35, 0.08);
    c.scale(0.9, 0.9);
    c.translate(0.35, -0.3);
    c.circle(-0.35, 0.3, 0.72);
    c.outlined(none ? hex(0x6a7080) : hex(0xe2a878), 0.06);
    c.moveTo(-1.07, 0.35);
    cairo_arc_negative(c.cr(), -0.35, 0.3, 0.72, M_PI, 0.25 * M_PI);
    c.curveTo(0.0, 0.7, -0.6, 0.5, -0.9, -0.2);
    c.close();
    c.outlined(none ? hex(0x2a2e36) : hex(0x2a1e16), 0.05);
    c.poly({{-1.05, 0.5}, {0.36, 0.62}, {0.36, 0.4}, {-1.07, 0.28}});
    c.outlined(none ? hex(0x505868) : hex(0xd8382c), 0.04);
    c.ellipse(0.05, 0.3, 0.08, 0.11);
    c.fill(kInk);
    c.restore();
    // "x3": a count of heads, unlike the energy's "n/5".
    TextStyle st;
    st.fill = none ? hex(0x9aa4b8) : kGold;
    st.outlineWidth = 0.06;
    st.align = Align::Left;
    st.cap = 0.45;
    drawText(c, kit.type, "x", {0.12, -0.72}, st);
    st.cap = 0.95;
    drawText(c, kit.type, std::to_string(lives), {0.45, -0.55}, st);
}

void drawCharge(Canvas& c, const Kit& kit, int steps) {
    // 19.16 x 2.8 units centred at (6.55, 10.6); the score and level lines sit below 10.15.
    TextStyle st;
    st.cap = 0.62;
    st.fill = steps > 0 ? kGold : hex(0x8a96ac);
    st.outlineWidth = 0.05;
    st.align = Align::Left;
    drawText(c, kit.type, "CHARGE S", {-9.3, 0.2}, st);
    for (int i = 0; i < 10; ++i) {
        double x = -4.7 + i * 1.4;
        c.roundRect(x, -0.35, 1.2, 1.1, 0.15);
        Rgb col = i < steps ? mix(hex(0x40d0f0), hex(0xf04070), i / 9.0) : hex(0x283040);
        c.outlined(col, kRim);
        if (i < steps) {
            c.roundRect(x + 0.12, 0.45, 0.96, 0.16, 0.08);
            c.fill(lighter(col, 0.5));
        }
    }
}

} // namespace

void addHud(Registry& r) {
    r.picture("data/Panel.png", drawPanel, 1.0);
    for (int e = 0; e <= 5; ++e)
        r.picture(
            "data/energy" + std::to_string(e) + ".png",
            [e](Canvas& c, const Kit& k) { drawEnergy(c, k, e); }, 1.5);
    for (int w = 1; w <= 5; ++w)
        r.picture(
            std::string("data/") + weaponLetter(w) + "wep_sign.png",
            [w](Canvas& c, const Kit& k) { drawWeaponSign(c, k, w); }, 3.0);
    for (int l = 0; l <= 9; ++l)
        r.picture(
            "data/LF" + std::to_string(l) + ".png",
            [l](Canvas& c, const Kit& k) { drawLives(c, k, l); }, 2.0);
    for (int s = 0; s <= 10; ++s)
        r.picture(
            "data/sw" + std::to_string(s) + ".png",
            [s](Canvas& c, const Kit& k) { drawCharge(c, k, s); }, 1.0);
}

} // namespace assetgen
