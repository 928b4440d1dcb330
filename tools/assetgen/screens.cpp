// Full-screen pictures (menu background, loading pictures, game over), the loading bar and
// the animated cursor.

#include "palette.h"
#include "registry.h"

#include <cmath>
#include <string>

namespace assetgen {
namespace {

// Sines of the building index stand in for random numbers, so a given seedShift draws the same
// skyline on each run. The 26 buildings start near x = -16 and step 1.3 apart, which puts the last
// one near 16.5, past the right edge.
void nightSkyline(Canvas& c, double baseY, double seedShift) {
    for (int i = 0; i < 26; ++i) {
        double x = -16 + i * 1.3 + 0.3 * std::sin(i * 1.7 + seedShift);
        // Heights run from 3 to 7, and every fifth building, starting with the third, gets 3 more
        // so that the roofline has towers.
        double h = 3 + 4 * std::fabs(std::sin(i * 2.3 + seedShift)) + (i % 5 == 2 ? 3 : 0);
        double w = 1.2 + 0.5 * std::fabs(std::sin(i * 0.9));
        c.rect(x, baseY, w, h);
        c.fill(hex(0x141a2c));
        // The loop limits keep the windows inside the wall: a window is 0.18 by 0.25, so the last
        // one still ends short of the right side and the roof.
        for (double wy = baseY + 0.5; wy < baseY + h - 0.4; wy += 0.6)
            for (double wx = x + 0.2; wx < x + w - 0.25; wx += 0.45)
                if (std::sin(wx * 12.9 + wy * 7.3 + seedShift) > 0.55) {
                    c.rect(wx, wy, 0.18, 0.25);
                    c.fill(hex(0xf6d27a, 0.8));
                }
    }
}

void sky(Canvas& c, uint32_t top, uint32_t bottom) {
    c.rect(-16, -12, 32, 24);
    c.linearFill(0, 12, 0, -12, {{0, hex(top)}, {1, hex(bottom)}});
}

void drawBackground(Canvas& c, const Kit& kit) {
    sky(c, 0x0c1224, 0x4a2a3a);
    // The moon stands between the title and the screen headings (centred at x 6..8, y 8),
    // never behind a heading.
    c.circle(-3.0, 9.4, 1.2);
    c.radialFill(-3.0, 9.4, 2.6,
                 {{0, hex(0xfff4d0)},
                  {0.45, hex(0xfff4d0, 0.9)},
                  {0.5, hex(0xfff4d0, 0.2)},
                  {1, hex(0xfff4d0, 0)}});
    nightSkyline(c, -12, 0.0);
    // This veil goes over the finished scene but under the title, so the lettering keeps its full
    // colour. It is darkest at the left, where the text starts, and clears at x = 1.6, which is
    // 55% of the width.
    c.rect(-16, -12, 32, 24);
    c.linearFill(-16, 0, 16, 0,
                 {{0, hex(0x000000, 0.35)}, {0.55, hex(0x000000, 0.0)}, {1, hex(0x000000, 0.2)}});
    TextStyle st;
    st.cap = 2.2;
    st.fill = kGold;
    st.outlineWidth = 0.14;
    st.shadow = true;
    st.align = Align::Left;
    drawText(c, kit.type, "KORVANTA", {-15.2, 9.6}, st);
    st.cap = 0.55;
    st.fill = hex(0xc8d0e0);
    st.outlineWidth = 0.04;
    drawText(c, kit.type, "CITY  -  TRAIN  -  NO SURRENDER", {-15.1, 7.5}, st);
}

void drawLoading(Canvas& c, const Kit& kit, bool train) {
    if (train)
        sky(c, 0x4a90d0, 0xe8d8a0);
    else
        sky(c, 0x10182e, 0x6a3a3a);
    if (train) {
        c.moveTo(-16, -3);
        // A step of 0.5 is exact in binary, so x reaches 16 without rounding error and the hill
        // meets the right edge before the outline drops to the bottom corners.
        for (double x = -16; x <= 16; x += 0.5) c.lineTo(x, -3 + 1.5 * std::sin(x * 0.35));
        c.lineTo(16, -12);
        c.lineTo(-16, -12);
        c.close();
        c.fill(hex(0x5a8a44));
        for (int i = 0; i < 5; ++i) {
            // Wagons are 5.8 long and start 6.2 apart, leaving gaps of 0.4. The fifth runs from
            // 10.8 to 16.6, so the picture edge cuts it off and the train seems to go on.
            double x = -14 + i * 6.2;
            c.rect(x, -5.0, 5.8, 2.8);
            c.outlined(i == 0 ? hex(0x2a2c30) : hex(0x9a3a2a), 0.08);
            c.circle(x + 1.2, -5.2, 0.5);
            c.fill(kInk);
            c.circle(x + 4.6, -5.2, 0.5);
            c.fill(kInk);
        }
    } else {
        // The skyline's base must match the top of the street below, which is -12 + 6.5 = -5.5;
        // change both together.
        nightSkyline(c, -5.5, 2.0);
        c.rect(-16, -12, 32, 6.5);
        c.fill(hex(0x2a2d34));
    }
    c.rect(-16, -9.3, 32, 4.0);
    c.fill(hex(0x000000, 0.55));
    TextStyle st;
    st.cap = 1.8;
    st.fill = kGold;
    st.outlineWidth = 0.12;
    st.shadow = true;
    drawText(c, kit.type, train ? "TRAIN LEVEL" : "CITY LEVEL", {0, 5.5}, st);
    st.cap = 0.7;
    st.fill = hex(0xe8eef8);
    st.outlineWidth = 0.05;
    drawText(c, kit.type, train ? "Jump the gaps between the wagons!" : "Clear the streets!",
             {0, 3.3}, st);
    drawText(c, kit.type, "LOADING...", {0, -4.7}, st);
}

void drawGameOver(Canvas& c, const Kit& kit) {
    c.rect(-16, -12, 32, 24);
    // The radius of 20 is the distance from the centre to a corner of the 32 by 24 picture, so the
    // gradient reaches its darkest just there. Both stops are translucent.
    c.radialFill(0, 0, 20, {{0, hex(0x300000, 0.55)}, {1, hex(0x000000, 0.9)}});
    TextStyle st;
    st.cap = 3.2;
    st.fill = hex(0xe83a2a);
    st.outlineWidth = 0.18;
    st.shadow = true;
    drawText(c, kit.type, "GAME OVER", {0, 0.8}, st);
    c.rect(-9, -1.6, 18, 0.15);
    c.fill(hex(0xe83a2a, 0.8));
}

// The trough is 0.3 larger than the full bar on each side. The fill grows from a fixed left end at
// -9.5, and step 10 brings it to 9.5.
void drawBar(Canvas& c, int step) {
    c.roundRect(-9.8, -0.8, 19.6, 1.6, 0.6);
    c.outlined(hex(0x10141c, 0.9), 0.1, hex(0x8a9ab8));
    double full = 19.0 * step / 10.0;
    c.roundRect(-9.5, -0.5, full, 1.0, 0.45);
    c.linearFill(0, 0.5, 0, -0.5, {{0, hex(0xffe080)}, {1, hex(0xd07a18)}}, true);
    // The stroke sets no path of its own, so it relies on the fill above leaving the bar's outline
    // in place.
    c.stroke(hex(0xfff0c0), 0.05);
    // Ticks sit 1.9 apart, one tenth of the 19 wide bar, so each step ends on a tick: step 3 fills
    // 5.7 and stops at -3.8, where tick 3 stands.
    for (int i = 1; i < 10; ++i) {
        c.rect(-9.5 + 1.9 * i - 0.03, -0.5, 0.06, 1.0);
        c.fill({0, 0, 0, 0.25});
    }
}

// A rotating crosshair: the picture is centred on the pointer. 15 steps of 6 degrees make a
// quarter turn, which looks the same as the start.
void drawCursor(Canvas& c, int frame) {
    // Frames count from 1, so frame 1 is unturned and frame 15 stands at 84 degrees, one step
    // short of the repeat. The pulse also has a period of 15 frames, so colour and turn loop
    // together.
    double a = (frame - 1) * M_PI / 30;
    double pulse = 0.5 + 0.5 * std::cos((frame - 1) * 2 * M_PI / 15);
    c.circle(0, 0, 0.52);
    c.stroke(kInk, 0.16);
    c.circle(0, 0, 0.52);
    c.stroke(mix(hex(0xffd060), hex(0xffffff), pulse), 0.08);
    c.save();
    c.rotate(a);
    for (int i = 0; i < 4; ++i) {
        // The turns add up, placing the four darts a quarter turn apart with their points towards
        // the centre.
        c.rotate(M_PI / 2);
        c.poly({{0.3, 0}, {0.75, 0.12}, {0.75, -0.12}});
        c.outlined(hex(0xffd060), 0.04);
    }
    c.restore();
    c.circle(0, 0, 0.07);
    c.fill(hex(0xff4030));
}

} // namespace

void addScreens(Registry& r) {
    r.picture("data/background.png", drawBackground);
    r.picture("data/GameOver.png", drawGameOver);
    r.picture("data/loading1.jpg", [](Canvas& c, const Kit& k) { drawLoading(c, k, false); });
    r.picture("data/loading2.jpg", [](Canvas& c, const Kit& k) { drawLoading(c, k, true); });
    // File names and steps both count from 1, and each lambda captures its number by value so that
    // every picture keeps its own.
    for (int s = 1; s <= 10; ++s)
        r.picture("data/l" + std::to_string(s) + ".png",
                  [s](Canvas& c, const Kit&) { drawBar(c, s); });
    for (int f = 1; f <= 15; ++f)
        r.picture(
            "data/cur" + std::to_string(f) + ".png",
            [f](Canvas& c, const Kit&) { drawCursor(c, f); }, 2.0);
}

} // namespace assetgen
