// Menu pictures: the plain (P) and lit (A) buttons, the screen titles and the panels behind
// the options, help, dialog and high-score screens.

#include "options_labels.h"
#include "palette.h"
#include "registry.h"

#include <string>
#include <vector>

namespace assetgen {
namespace {

// The visible plate is smaller than the picture where neighbouring buttons' pictures overlap.
void drawButton(Canvas& c, const Kit& kit, const std::string& text, double plateW, double plateH,
                bool lit, double lift) {
    c.translate(0, lift);
    double r = plateH * 0.35;
    if (lit) {
        c.roundRect(-plateW / 2 - 0.15, -plateH / 2 - 0.15, plateW + 0.3, plateH + 0.3, r + 0.15);
        c.fill(withAlpha(kMenuLit, 0.35));
    }
    c.roundRect(-plateW / 2, -plateH / 2, plateW, plateH, r);
    if (lit)
        c.linearFill(0, plateH / 2, 0, -plateH / 2, {{0, hex(0xffd870)}, {1, hex(0xd07a18)}}, true);
    else
        c.linearFill(0, plateH / 2, 0, -plateH / 2, {{0, hex(0x3c4a66)}, {1, hex(0x1e2638)}}, true);
    c.stroke(lit ? hex(0xfff0c0) : hex(0x6a7a98), 0.07);
    c.roundRect(-plateW / 2 + 0.12, 0.02, plateW - 0.24, plateH / 2 - 0.12, r * 0.7);
    c.fill({1, 1, 1, lit ? 0.25 : 0.08});
    TextStyle st;
    st.cap = fitCap(c, kit.type, text, plateH * 0.45, plateW * 0.85);
    st.fill = lit ? hex(0x2a1400) : hex(0xc8d0e0);
    st.shadow = !lit;
    drawText(c, kit.type, text, {0, 0}, st);
}

void drawTitle(Canvas& c, const Kit& kit, const std::string& text) {
    TextStyle st;
    st.cap = fitCap(c, kit.type, text, 2.6, 16.0);
    st.fill = kGold;
    st.outlineWidth = 0.14;
    st.shadow = true;
    drawText(c, kit.type, text, {0, 0.2}, st);
    double w = textWidth(c, kit.type, text, st.cap);
    c.rect(-w / 2, -1.8, w, 0.14);
    c.fill(withAlpha(kGold, 0.8));
}

// A framed panel; x0..x1, y0..y1 are in the picture's own (centred) units.
void framePanel(Canvas& c, double x0, double y0, double x1, double y1, double alpha) {
    c.roundRect(x0, y0, x1 - x0, y1 - y0, 0.6);
    c.linearFill(0, y1, 0, y0,
                 {{0, withAlpha(kPanelMid, alpha)}, {1, withAlpha(kPanelDark, alpha)}}, true);
    c.stroke(hex(0x8a9ab8), 0.12);
    c.roundRect(x0 + 0.25, y0 + 0.25, x1 - x0 - 0.5, y1 - y0 - 0.5, 0.45);
    c.stroke(withAlpha(kGold, 0.7), 0.05);
}

// Options: the panel is centred at (-7, -2) on screen. The four switch lines carry their
// label on the left; the country and hide-key texts grow leftward from x -7 as they get
// longer, so their labels sit above wide fields that hold a ten-letter country and
// "BACKSPACE+SHIFT+ALT+CTRL". The selection underline runs just below each line's text.
void drawOptions(Canvas& c, const Kit& kit) {
    c.translate(7, 2); // world coordinates
    framePanel(c, -15.7, -9.4, 2.4, 5.4, 0.9);
    TextStyle st;
    st.cap = 0.55;
    st.fill = hex(0x9fb4d8);
    st.align = Align::Left;
    for (const OptionsLabel& l : kOptionsLabels) drawText(c, kit.type, l.text, {l.x, l.y}, st);
    // Fields for the two text lines, from above the text's caps to the underline's place.
    for (double top : {-4.15, -6.55}) {
        c.roundRect(-14.9, top - 1.05, 12.5, 1.05, 0.2);
        c.outlined(hex(0x10141c, 0.8), 0.04, hex(0x5a6a88));
    }
}

void drawHelpFrame(Canvas& c, const Kit&) {
    c.translate(7, 2);
    framePanel(c, -15.7, -9.3, 2.4, 5.3, 0.88);
}

void drawQuery(Canvas& c, const Kit& kit) {
    framePanel(c, -6.2, -4.6, 6.2, 4.6, 0.95);
    TextStyle st;
    st.cap = 1.6;
    st.fill = withAlpha(kGold, 0.35);
    drawText(c, kit.type, "?", {4.7, 2.6}, st);
}

void drawTable(Canvas& c, const Kit& kit) {
    c.translate(7, 0.5); // world coordinates; the table is centred at (-7, -0.5)
    framePanel(c, -15.7, -6.6, 2.4, 6.2, 0.9);
    TextStyle st;
    st.cap = 0.45;
    st.fill = hex(0x9fb4d8);
    // Over the columns the game prints across the panel (records_menu.h): the names start
    // at -11.9, the scores end at 0.4; the places end at -12.6.
    st.align = Align::Left;
    drawText(c, kit.type, "NAME", {-11.9, 5.0}, st);
    st.align = Align::Right;
    drawText(c, kit.type, "SCORE", {0.4, 5.0}, st);
    for (int i = 1; i <= 10; ++i) {
        double y = 5 - 1.05 * i - 0.2;
        if (i % 2 == 0) {
            c.roundRect(-14.6, y - 0.45, 16.0, 0.9, 0.2);
            c.fill({1, 1, 1, 0.05});
        }
        st.fill = i <= 3 ? kGold : hex(0x9fb4d8);
        drawText(c, kit.type, std::to_string(i) + ".", {-12.6, y}, st);
    }
}

// The world view's panel, where the high-score table stands: two tabs (the game prints their
// titles), the columns' headings and ten numbered rows (menus/world_scores.h places them).
void drawWorldTable(Canvas& c, const Kit& kit) {
    c.translate(7, 0.5); // world coordinates; the panel is centred at (-7, -0.5)
    framePanel(c, -15.7, -6.6, 2.4, 6.2, 0.9);
    for (double x : {-11.2, -4.3}) {
        c.roundRect(x - 3.2, 5.25 - 0.48, 6.4, 0.96, 0.25);
        c.outlined(hex(0x10141c, 0.6), 0.04, hex(0x5a6a88));
    }
    TextStyle st;
    st.cap = 0.36;
    st.fill = hex(0x9fb4d8);
    const struct {
        const char* text;
        double x;
        Align align;
    } headings[] = {{"NAME", -12.9, Align::Left},
                    {"COUNTRY", -7.6, Align::Left},
                    {"SCORE", -2.3, Align::Right},
                    {"RUN", 0.3, Align::Centre}};
    for (const auto& h : headings) {
        st.align = h.align;
        drawText(c, kit.type, h.text, {h.x, 4.45}, st);
    }
    st.cap = 0.42;
    st.align = Align::Right;
    for (int i = 1; i <= 10; ++i) {
        const double y = 3.85 - 0.98 * (i - 1) - 0.2;
        if (i % 2 == 0) {
            c.roundRect(-14.6, y - 0.45, 16.5, 0.9, 0.2);
            c.fill({1, 1, 1, 0.05});
        }
        st.fill = i <= 3 ? kGold : hex(0x9fb4d8);
        drawText(c, kit.type, std::to_string(i) + ".", {-13.2, y}, st);
    }
}

// The world view's row with the focus, and its tab shown: a lit plate behind them.
void drawLitPlate(Canvas& c, double w, double h) {
    c.roundRect(-w / 2, -h / 2, w, h, h * 0.3);
    c.fill(withAlpha(kMenuLit, 0.16));
    c.roundRect(-w / 2, -h / 2, w, h, h * 0.3);
    c.stroke(withAlpha(kGold, 0.85), 0.05);
}

// A dot of the spinner, soft at its edge.
void drawSpinDot(Canvas& c, const Kit&) {
    c.circle(0, 0, 0.27);
    c.radialFill(0, 0, 0.27, {{0, hex(0xfff0c0)}, {0.55, kGold}, {1, withAlpha(kGold, 0)}});
}

// A text field of the entry form, as the options draw theirs; the selected one in gold.
void drawField(Canvas& c, bool selected) {
    c.roundRect(-6.5, -0.6, 13.0, 1.2, 0.2);
    c.outlined(hex(0x10141c, 0.85), selected ? 0.07 : 0.04, selected ? kGold : hex(0x5a6a88));
}

void drawUnderline(Canvas& c, const Kit&) {
    c.rect(-5.6, -0.04, 11.2, 0.08);
    c.linearFill(
        -5.6, 0, 5.6, 0,
        {{0, withAlpha(kGold, 0)}, {0.15, kGold}, {0.85, kGold}, {1, withAlpha(kGold, 0)}});
}

} // namespace

void addMenus(Registry& r) {
    // The options' switches are lifted in their pictures so the selection underline, 0.6
    // below their centre, runs under them rather than through them.
    struct Button {
        std::string name, text;
        double plateW, plateH, lift = 0;
    };
    const std::vector<Button> buttons = {
        {"MMStart", "START", 11.5, 2.3},
        {"MMHelp", "HELP", 11.5, 2.3},
        {"MMOptions", "OPTIONS", 11.5, 2.3},
        {"MMHigh", "HIGH SCORES", 11.5, 2.3},
        {"MMWeb", "WEB", 11.5, 2.3},
        {"MMExit", "EXIT", 11.5, 2.3},
        {"EMYes", "YES", 4.2, 1.7},
        {"EMNo", "NO", 4.2, 1.7},
        {"EMGame", "GAME", 4.2, 1.7},
        {"EMDaily", "DAILY", 4.2, 1.7},
        {"EMOk", "OK", 4.2, 1.7},
        {"EMCancel", "CANCEL", 4.2, 1.7},
        {"HMNext", "NEXT", 4.6, 1.7},
        {"HMPrevious", "PREVIOUS", 4.6, 1.7},
        {"Window", "WINDOW", 3.9, 1.3, 0.2},
        {"Full", "FULL", 3.9, 1.3, 0.2},
        {"On", "ON", 2.3, 1.3, 0.2},
        {"Off", "OFF", 2.3, 1.3, 0.2},
        {"Controls", "CONTROLS", 5.2, 1.3, 0.2},
        {"RMClear", "CLEAR", 6.0, 1.8},
        {"RMView", "VIEW", 6.0, 1.8},
        {"RMWorld", "WORLD SCORES", 13.0, 1.6},
        {"RMLocal", "LOCAL SCORES", 13.0, 1.6},
    };
    for (const Button& b : buttons)
        for (bool lit : {false, true})
            r.picture(
                std::string("data/") + (lit ? "A" : "P") + b.name + ".png",
                [b, lit](Canvas& c, const Kit& k) {
                    drawButton(c, k, b.text, b.plateW, b.plateH, lit, b.lift);
                },
                1.5);
    r.picture("data/HelpLabel.png", [](Canvas& c, const Kit& k) { drawTitle(c, k, "Help"); });
    r.picture("data/OptionsLabel.png", [](Canvas& c, const Kit& k) { drawTitle(c, k, "Options"); });
    r.picture("data/ControlsLabel.png",
              [](Canvas& c, const Kit& k) { drawTitle(c, k, "Controls"); });
    r.picture("data/HighScore.png",
              [](Canvas& c, const Kit& k) { drawTitle(c, k, "High Scores"); });
    r.picture("data/WorldTitle.png",
              [](Canvas& c, const Kit& k) { drawTitle(c, k, "World Scores"); });
    r.picture("data/Options.png", drawOptions);
    r.picture("data/Frame.png", drawHelpFrame);
    r.picture("data/Query.png", drawQuery);
    r.picture("data/Table.png", drawTable);
    r.picture("data/Underline.png", drawUnderline, 2.0);
    r.picture("data/WorldTable.png", drawWorldTable);
    r.picture(
        "data/WorldRow.png", [](Canvas& c, const Kit&) { drawLitPlate(c, 16.4, 0.9); }, 2.0);
    r.picture(
        "data/WorldTab.png", [](Canvas& c, const Kit&) { drawLitPlate(c, 6.3, 0.9); }, 2.0);
    r.picture("data/SpinDot.png", drawSpinDot, 3.0);
    for (bool selected : {false, true})
        r.picture(
            selected ? "data/AField.png" : "data/PField.png",
            [selected](Canvas& c, const Kit&) { drawField(c, selected); }, 2.0);
}

} // namespace assetgen
