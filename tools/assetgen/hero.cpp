// The hero: five stacked layers (b, w, s, bsh, sh) placed by the game at fixed offsets from
// the hero's box centre, plus the single-picture poses (crouch, lying, crawl, dying).
// Every picture is drawn in hero coordinates (box centre at the origin, soles at y -1.9,
// facing right) shifted by the offset at which the game places that sprite, so the layers
// meet exactly; the left-facing pictures are mirror images.

#include "figure.h"
#include "registry.h"

#include <cmath>
#include <string>

namespace assetgen {
namespace {

const FigureStyle kHero = {hex(0xe2a878),
                           hex(0x2a1e16),
                           hex(0x3f78b5),
                           hex(0x2b4d74),
                           hex(0x33475c),
                           hex(0x4a3222),
                           hex(0xd8382c),
                           hex(0xffffff),
                           Headgear::Headband,
                           Gun::Rifle,
                           1.0};

// Aim 1..5: level, diagonally up, up, diagonally down, down. The muzzles sit where the game
// puts its muzzle flashes and bullets.
struct AimPose {
    Pt muzzle;
    double angle, gripU, foreU;
    Pt head;
    double headTilt;
};
const AimPose kAims[5] = {
    {{1.5, 0.35}, 0.0, -1.0, -0.5, {0.06, 1.42}, 0.0},
    {{1.9, 1.8}, M_PI / 4, -1.0, -0.5, {0.02, 1.44}, 0.2},
    {{0.2, 2.4}, M_PI / 2, -1.05, -0.6, {-0.14, 1.4}, 0.35},
    {{0.73, -1.12}, -M_PI / 4, -1.1, -0.6, {0.08, 1.38}, -0.2},
    {{0.08, -1.73}, -M_PI / 2, -1.4, -1.1, {0.1, 1.37}, -0.3},
};

FigurePose aimPose(int aim) {
    FigurePose p;
    const AimPose& a = kAims[aim - 1];
    p.muzzle = a.muzzle;
    p.aim = a.angle;
    p.gripU = a.gripU;
    p.foreU = a.foreU;
    p.head = a.head;
    p.headTilt = a.headTilt;
    return p;
}

// Shifts the canvas from sprite-centred to hero-centred coordinates.
void heroFrame(Canvas& c, double ox, double oy) {
    c.translate(-ox, -oy);
}

void shadow(Canvas& c, double cx, double rx, double alpha) {
    c.ellipse(cx, -1.9, rx, 0.13);
    c.fill({0, 0, 0, alpha});
}

void drawLayerB(Canvas& c, int aim) {
    heroFrame(c, 0, 1.1);
    drawFigure(c, kHero, aimPose(aim), kBody);
}

void drawLayerW(Canvas& c, int aim) {
    heroFrame(c, 0.48, 0.5);
    drawFigure(c, kHero, aimPose(aim), kArms);
}

void drawLayerS(Canvas& c, int legs) {
    heroFrame(c, -0.1, -1);
    drawFigure(c, kHero, legsPose(legs - 1), kLegs);
}

// Shadow of the upper body: a soft patch under the hero stretched toward the gun.
void drawLayerBsh(Canvas& c, int aim) {
    heroFrame(c, -0.3, -0.75);
    double reach = std::clamp(kAims[aim - 1].muzzle.x, 0.0, 1.3);
    shadow(c, -0.05 + reach / 2, 0.55 + reach / 2, 0.22);
}

void drawLayerSh(Canvas& c, int legs) {
    heroFrame(c, -0.2, -1);
    FigurePose p = legsPose(legs - 1);
    bool air = legs >= 6;
    double a = air ? 0.12 : 0.22;
    shadow(c, p.nearAnkle.x + 0.1, air ? 0.3 : 0.38, a);
    shadow(c, p.farAnkle.x + 0.1, air ? 0.3 : 0.38, a);
}

void drawCrouch(Canvas& c) {
    heroFrame(c, 0, -1);
    FigurePose p = aimPose(1);
    p.hip = {-0.05, -1.0};
    p.nearAnkle = {0.5, -1.8};
    p.farAnkle = {-0.35, -1.8};
    p.lean = -0.12;
    p.muzzle = {1.45, -0.45};
    drawFigure(c, kHero, p, kAll);
}

// Lying on the belly on the street line, rifle forward, close above the height the game fires
// from (box centre + 0.1).
void drawLying(Canvas& c, bool lunge) {
    // The lying box is 1.5 below the standing one; the picture is centred on it and the
    // ground is 0.4 below its centre: the figure is lifted so its lowest part rests there.
    c.translate(lunge ? 0.25 : 0.0, lunge ? 0.68 : 0.42);
    c.rotate(-M_PI / 2); // standing frame: +y to the front, +x to the ground
    FigurePose p = legsPose(lunge ? 5 : 6);
    p.hip = {0.0, -0.15};
    p.muzzle = {-0.05, 2.05};
    p.aim = M_PI / 2;
    p.gripU = -1.1;
    p.foreU = -0.55;
    p.head = {0.02, 1.35};
    p.headTilt = -0.5;
    p.elbowToward = {1, 0};
    drawFigure(c, kHero, p, kLegs | kBody);
    drawFigure(c, kHero, p, kArms);
}

// Dying: knocked backward about the feet, from a stagger to flat on the back.
void drawDying(Canvas& c, int frame) {
    heroFrame(c, -1, 0);
    const double angles[4] = {0.28, 0.85, 1.35, M_PI / 2};
    double a = angles[frame - 1];
    if (frame == 4) { // the rifle lies where it fell
        c.save();
        c.translate(1.7, -1.78);
        c.rotate(0.05);
        drawGun(c, kHero);
        c.restore();
    }
    c.save();
    c.translate(0, 0.42 * std::sin(a) - 0.1 * (frame >= 3));
    c.translate(0, -1.9);
    c.rotate(a);
    c.translate(0, 1.9);
    FigurePose p = aimPose(frame == 1 ? 2 : 1);
    p.nearAnkle = {0.25, -1.8};
    p.farAnkle = {0.0, -1.75};
    if (frame >= 2) {
        p.gun = frame == 2;
        p.armsFlung = frame >= 3;
        p.muzzle = {1.3, 1.6};
        p.aim = 1.1;
    }
    drawFigure(c, kHero, p, kAll);
    c.restore();
    if (frame <= 2) { // the hit
        c.save();
        c.translate(0.1 - 0.6 * frame, 0.7);
        for (int i = 0; i < 8; ++i) {
            double r = i % 2 ? 0.22 : 0.5 - 0.1 * frame;
            double t = i * M_PI / 4;
            if (i == 0)
                c.moveTo(r * std::cos(t), r * std::sin(t));
            else
                c.lineTo(r * std::cos(t), r * std::sin(t));
        }
        c.close();
        c.outlined(hex(0xffd040, 0.9), 0.04, hex(0xd04010));
        c.restore();
    }
}

std::string n(int i) {
    return std::to_string(i);
}

} // namespace

void addHero(Registry& r) {
    const double detail = 2.0;
    for (int a = 1; a <= 5; ++a) {
        r.facingPair(
            "data/hbl" + n(a) + ".png", "data/hbr" + n(a) + ".png",
            [a](Canvas& c, const Kit&) { drawLayerB(c, a); }, detail);
        r.facingPair(
            "data/hwl" + n(a) + ".png", "data/hwr" + n(a) + ".png",
            [a](Canvas& c, const Kit&) { drawLayerW(c, a); }, detail);
        r.facingPair(
            "data/hbshl" + n(a) + ".png", "data/hbshr" + n(a) + ".png",
            [a](Canvas& c, const Kit&) { drawLayerBsh(c, a); }, detail);
    }
    for (int l = 1; l <= 7; ++l) {
        r.facingPair(
            "data/hsl" + n(l) + ".png", "data/hsr" + n(l) + ".png",
            [l](Canvas& c, const Kit&) { drawLayerS(c, l); }, detail);
        r.facingPair(
            "data/hshl" + n(l) + ".png", "data/hshr" + n(l) + ".png",
            [l](Canvas& c, const Kit&) { drawLayerSh(c, l); }, detail);
    }
    r.facingPair(
        "data/hsitl.png", "data/hsitr.png", [](Canvas& c, const Kit&) { drawCrouch(c); }, detail);
    r.facingPair(
        "data/hll1.png", "data/hlr1.png", [](Canvas& c, const Kit&) { drawLying(c, false); },
        detail);
    r.facingPair(
        "data/hsll1.png", "data/hslr1.png", [](Canvas& c, const Kit&) { drawLying(c, true); },
        detail);
    for (int d = 1; d <= 4; ++d)
        r.facingPair(
            "data/hdl" + n(d) + ".png", "data/hdr" + n(d) + ".png",
            [d](Canvas& c, const Kit&) { drawDying(c, d); }, detail);
}

} // namespace assetgen
