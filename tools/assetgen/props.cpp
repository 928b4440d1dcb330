// Street props. Each is drawn in its hit box's coordinates (box centre at the origin): the
// game places the sprite at a fixed offset from the box, the top of the box is where things
// stand and the street line (y -9.9 for a box centred at -8) is where the object touches down.

#include "registry.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr double kStreet = -1.9; // street line below a prop centred on the ground line
constexpr double kRim = 0.07;

void wheel(Canvas& c, double x, double r) {
    c.circle(x, kStreet + r, r);
    c.outlined(hex(0x1e1e22), kRim);
    c.circle(x, kStreet + r, r * 0.55);
    c.outlined(hex(0x9aa0a8), kRim * 0.7);
    c.circle(x, kStreet + r, r * 0.18);
    c.fill(hex(0x3a3e44));
}

// Crate, box 3 x 2.4: its top is the box top, it rests on the street.
void drawBox(Canvas& c) {
    c.translate(0, 0.2);
    double top = 1.2, bottom = kStreet, l = -1.5, r = 1.5;
    Rgb wood = hex(0xb9823f), dark = hex(0x7d5426);
    c.rect(l, bottom, r - l, top - bottom);
    c.outlined(wood, kRim);
    for (double y = bottom + 0.78; y < top - 0.1; y += 0.78) {
        c.moveTo(l, y);
        c.lineTo(r, y);
        c.stroke(darker(wood, 0.25), 0.04);
    }
    const double f = 0.28;
    c.rect(l, bottom, r - l, f);
    c.outlined(dark, kRim);
    c.rect(l, top - f, r - l, f);
    c.outlined(dark, kRim);
    c.rect(l, bottom, f, top - bottom);
    c.outlined(dark, kRim);
    c.rect(r - f, bottom, f, top - bottom);
    c.outlined(dark, kRim);
    c.poly(
        {{l + f, bottom + f}, {l + f + 0.3, bottom + f}, {r - f, top - f}, {r - f - 0.3, top - f}});
    c.outlined(dark, kRim);
    c.ellipse(0, bottom - 0.02, 1.7, 0.1);
    c.fill({0, 0, 0, 0.25});
}

// Soot and scorched paint where a fire of the level burns on the prop.
void scorch(Canvas& c, double x, double y, double rx, double ry) {
    c.ellipse(x, y, rx, ry);
    c.radialFill(x, y, std::max(rx, ry),
                 {{0, hex(0x0c0a08, 0.85)}, {0.6, hex(0x1a1410, 0.55)}, {1, hex(0x1a1410, 0)}});
}

// A long black saloon, box 10 x 2: the roof line is the box top. Its fires burn at the
// front (x 5.5, y -0.5) and on the rear deck (x -4, y 0): the bonnet is sprung open there.
void drawBlackCar(Canvas& c) {
    Rgb body = hex(0x24262c), glass = hex(0x6f8fae);
    c.ellipse(0, kStreet, 5.6, 0.14);
    c.fill({0, 0, 0, 0.3});
    c.poly({{-5.3, -1.45},
            {-5.4, -0.5},
            {-4.9, -0.05},
            {-2.7, 0.1},
            {-1.9, 1.0},
            {2.0, 1.0},
            {3.0, 0.1},
            {5.0, -0.05},
            {5.45, -0.45},
            {5.3, -1.45}});
    c.outlined(body, kRim);
    c.poly({{-1.65, 0.1}, {-1.05, 0.82}, {0.05, 0.82}, {0.05, 0.1}});
    c.outlined(glass, kRim * 0.7);
    c.poly({{0.25, 0.1}, {0.25, 0.82}, {1.8, 0.82}, {2.5, 0.1}});
    c.outlined(glass, kRim * 0.7);
    c.moveTo(-5.3, -0.55);
    c.lineTo(5.35, -0.55);
    c.stroke(hex(0x50545e), 0.06);
    c.rect(5.1, -0.35, 0.35, 0.2);
    c.outlined(hex(0xfff0b0), kRim * 0.6);
    c.rect(-5.4, -0.35, 0.25, 0.2);
    c.outlined(hex(0xd02020), kRim * 0.6);
    c.rect(-5.45, -1.45, 10.9, 0.22);
    c.outlined(hex(0x8a8f98), kRim * 0.7);
    wheel(c, -3.5, 0.62);
    wheel(c, 3.5, 0.62);
    c.poly({{3.2, 0.05}, {4.9, 0.55}, {5.0, 0.4}, {3.4, -0.05}}); // sprung bonnet
    c.outlined(darker(body, 0.1), kRim * 0.7);
    scorch(c, 4.6, -0.35, 1.0, 0.55);
    scorch(c, -4.0, -0.2, 1.3, 0.5);
}

// A small yellow taxi: its roof is the box (4 x 1) and the car reaches to the right. Its fire
// rises from under the middle of the box (x 0): the windows there are burnt out.
void drawYellowCar(Canvas& c) {
    c.translate(-1.0, 0);
    Rgb body = hex(0xf2c230), glass = hex(0x78a0c0);
    c.ellipse(1.0, kStreet, 3.9, 0.14);
    c.fill({0, 0, 0, 0.3});
    c.poly({{-2.7, -1.5},
            {-2.8, -0.75},
            {-2.3, -0.5},
            {-2.0, 0.5},
            {2.0, 0.5},
            {2.7, -0.45},
            {4.3, -0.6},
            {4.7, -0.95},
            {4.6, -1.5}});
    c.outlined(body, kRim);
    c.poly({{-1.7, -0.45}, {-1.5, 0.32}, {0.0, 0.32}, {0.0, -0.45}});
    c.outlined(glass, kRim * 0.7);
    c.poly({{0.2, -0.45}, {0.2, 0.32}, {1.8, 0.32}, {2.4, -0.45}});
    c.outlined(glass, kRim * 0.7);
    // Checker stripe and roof sign.
    for (int i = 0; i < 14; ++i) {
        c.rect(-2.6 + i * 0.5, -0.85, 0.25, 0.18);
        c.fill(hex(0x202020));
    }
    c.rect(-2.8, -1.5, 7.5, 0.2);
    c.outlined(hex(0x8a8f98), kRim * 0.7);
    c.rect(4.45, -0.85, 0.25, 0.18);
    c.outlined(hex(0xfff0b0), kRim * 0.5);
    wheel(c, -1.5, 0.55);
    wheel(c, 3.2, 0.55);
    c.poly({{-0.9, -0.45}, {-0.8, 0.32}, {0.0, 0.32}, {0.0, -0.45}});
    c.fill(hex(0x161210));
    scorch(c, 0.0, -0.2, 1.6, 0.75);
}

// A lorry: the cab is the box (6 x 6.8, top 3.4 above its centre); a flatbed trails behind it
// to the right, loaded with crates up to the cab's roof. Its fire burns on the load (x 5,
// just above y 3.4).
void drawTruck(Canvas& c) {
    c.translate(-3.0, -1.6);
    Rgb cab = hex(0xc0392b), glass = hex(0x7aa6c8), bed = hex(0x5a5f66);
    c.ellipse(4.5, kStreet, 9.0, 0.16);
    c.fill({0, 0, 0, 0.3});
    // Flatbed with a low load of sacks.
    c.rect(2.6, -0.9, 10.6, 0.55);
    c.outlined(bed, kRim);
    c.rect(2.8, -1.5, 10.2, 0.6);
    c.outlined(darker(bed, 0.3), kRim);
    for (int i = 0; i < 6; ++i) {
        c.roundRect(3.4 + i * 1.55, -0.35, 1.45, 0.8, 0.3);
        c.outlined(hex(0xc8b482), kRim * 0.8);
    }
    // Crates stacked on the front of the bed, the top one charred where the fire burns.
    const Rgb wood = hex(0x9a6a3a);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3 - row; ++i) {
            double x = 3.4 + i * 1.5 + row * 0.75, y = 0.45 + row * 1.45;
            c.rect(x, y, 1.4, 1.4);
            c.outlined(wood, kRim * 0.8);
            c.moveTo(x + 0.1, y + 0.1);
            c.lineTo(x + 1.3, y + 1.3);
            c.stroke(darker(wood, 0.3), 0.08);
        }
    c.rect(4.6, 3.35 - 0.5, 1.0, 0.5);
    c.outlined(hex(0x3a2a1c), kRim * 0.8);
    scorch(c, 5.0, 2.6, 1.3, 0.9);
    // Cab.
    c.poly({{-3.0, -1.5}, {-3.0, 1.6}, {-2.6, 3.4}, {2.9, 3.4}, {3.0, -1.5}});
    c.outlined(cab, kRim);
    c.poly({{-2.45, 1.6}, {-2.1, 3.0}, {0.6, 3.0}, {0.6, 1.6}});
    c.outlined(glass, kRim * 0.8);
    c.rect(1.0, 1.6, 1.5, 1.4);
    c.outlined(glass, kRim * 0.8);
    c.rect(0.8, -0.9, 0.1, 2.3);
    c.fill(darker(cab, 0.35));
    c.rect(2.2, 0.6, 0.4, 0.12);
    c.fill(hex(0x202020));
    c.rect(-3.2, -1.5, 1.4, 1.3);
    c.outlined(hex(0x9aa0a8), kRim);
    for (int i = 0; i < 4; ++i) {
        c.rect(-3.1, -1.35 + i * 0.3, 1.2, 0.12);
        c.fill(hex(0x50545a));
    }
    c.rect(-3.05, 0.2, 0.3, 0.35);
    c.outlined(hex(0xfff0b0), kRim * 0.6);
    c.rect(3.0, 1.0, 0.3, 2.3); // exhaust, kept below the roof that things stand on
    c.outlined(hex(0x50545a), kRim * 0.7);
    wheel(c, -1.2, 0.85);
    wheel(c, 6.6, 0.85);
    wheel(c, 8.5, 0.85);
    wheel(c, 11.6, 0.85);
}

// A steel beam 30 long on two posts; the beam is the box, the posts stand on the street.
void drawLowBeam(Canvas& c) {
    c.translate(0, 3.0);
    double street = -6.9;
    Rgb steel = hex(0x6d7a88), dark = hex(0x46505c);
    for (double x : {-13.5, 13.5}) {
        c.rect(x - 0.35, street, 0.7, 6.4);
        c.outlined(dark, kRim);
        c.rect(x - 0.7, street, 1.4, 0.3);
        c.outlined(darker(dark, 0.3), kRim);
        c.moveTo(x, street + 1.0);
        c.lineTo(x + (x < 0 ? 2.0 : -2.0), -0.5);
        c.stroke(dark, 0.18);
    }
    c.rect(-15, -0.5, 30, 1.0);
    c.outlined(steel, kRim);
    c.rect(-15, 0.3, 30, 0.2);
    c.fill(lighter(steel, 0.3));
    c.rect(-15, -0.5, 30, 0.15);
    c.fill(dark);
    for (double x = -14.4; x < 15; x += 1.2) {
        c.circle(x, 0.0, 0.07);
        c.fill(dark);
    }
    // Hazard stripes at the ends.
    for (double side : {-1.0, 1.0})
        for (int i = 0; i < 3; ++i) {
            double x0 = side * 15 - side * (0.3 + i * 0.6);
            c.poly({{x0, -0.35},
                    {x0 - side * 0.3, -0.35},
                    {x0 - side * 0.5, 0.3},
                    {x0 - side * 0.2, 0.3}});
            c.fill(hex(0xf0c020));
        }
    c.ellipse(-13.5, street, 1.0, 0.1);
    c.fill({0, 0, 0, 0.25});
    c.ellipse(13.5, street, 1.0, 0.1);
    c.fill({0, 0, 0, 0.25});
}

} // namespace

void addProps(Registry& r) {
    r.picture("data/box.png", [](Canvas& c, const Kit&) { drawBox(c); });
    r.picture(
        "data/BlackCar.png", [](Canvas& c, const Kit&) { drawBlackCar(c); }, 1.5);
    r.picture(
        "data/YellowCar.png", [](Canvas& c, const Kit&) { drawYellowCar(c); }, 1.5);
    r.picture(
        "data/Truck.png", [](Canvas& c, const Kit&) { drawTruck(c); }, 1.5);
    r.picture("data/LowBeam.png", [](Canvas& c, const Kit&) { drawLowBeam(c); });
}

} // namespace assetgen
