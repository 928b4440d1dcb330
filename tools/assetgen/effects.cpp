// Shots, muzzle flashes, bursts, the armor glow and the two particle textures.

#include "palette.h"
#include "registry.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {
namespace {

// White at the centre, the core colour at 0.3 of the radius, then the edge colour fading to
// nothing at r, so the circle's outline never shows.
void glowBall(Canvas& c, double r, Rgb core, Rgb edge) {
    c.circle(0, 0, r);
    c.radialFill(
        0, 0, r,
        {{0, {1, 1, 1, 1}}, {0.3, core}, {0.7, withAlpha(edge, 0.7)}, {1, withAlpha(edge, 0)}});
}

void bolt(Canvas& c, double halfL, double halfH, Rgb col) {
    c.ellipse(0, 0, halfL, halfH);
    // The gradient is round with radius halfL while the path is flat, so only the tips fade out
    // fully. With 1.5 by 0.36 the top edge lies at 0.24 of the radius and still has alpha of about
    // 0.68.
    c.radialFill(0, 0, halfL, {{0, withAlpha(col, 0.9)}, {1, withAlpha(col, 0)}});
    c.ellipse(0, 0, halfL * 0.85, halfH * 0.35);
    c.fill({1, 1, 1, 0.95});
}

void plasma(Canvas& c, int frame) {
    Rgb col = weaponColour(5);
    for (int i = 0; i < 3; ++i) {
        // The rings trail back from x 1.0 to 0.2 and -0.6, each smaller and fainter. Frame 2
        // shifts them 0.25 forward and thickens the white core, which makes the two frames
        // flicker.
        double x = 1.0 - i * 0.8 + (frame == 2 ? 0.25 : 0);
        c.save();
        c.translate(x, 0);
        // The stroke is made inside the squashed frame, so the pen narrows too: 0.35 wide at top
        // and bottom becomes about 0.12 at the sides.
        c.scale(0.35, 1);
        c.circle(0, 0, 0.42 - i * 0.06);
        c.stroke(withAlpha(col, 0.95 - i * 0.25), 0.35);
        c.restore();
    }
    c.ellipse(0.6, 0, 0.6, frame == 1 ? 0.18 : 0.26);
    c.fill({1, 1, 1, 0.9});
}

void chargeBall(Canvas& c, int step) {
    // The radius grows from 0.59 at step 1 to 2.35 at step 5, and the number of sparks from 7 to
    // 11.
    double r = 0.44 * step + 0.15;
    glowBall(c, r, hex(0xc080ff), hex(0x6040ff));
    for (int i = 0; i < 6 + step; ++i) {
        // 2.4 radians is close to the golden angle, so successive sparks spread round the ball
        // without lining up.
        double a = i * 2.4;
        c.moveTo(0.3 * r * std::cos(a), 0.3 * r * std::sin(a));
        c.lineTo(0.75 * r * std::cos(a + 0.3), 0.75 * r * std::sin(a + 0.3));
        c.lineTo(0.95 * r * std::cos(a), 0.95 * r * std::sin(a));
        c.stroke({1, 1, 1, 0.7}, 0.06);
    }
}

// Muzzle flash pointing along +x from the left edge of the picture.
void muzzleFlash(Canvas& c, double halfW, double halfH, Rgb outer) {
    // All points are measured from the left edge; the tip at x0 + 2 * halfW therefore touches the
    // right edge, and the inner flame stops at three quarters of the width.
    double x0 = -halfW;
    c.poly({{x0, 0.25 * halfH},
            {x0 + 0.5 * halfW, halfH * 0.95},
            {x0 + 0.8 * halfW, 0.45 * halfH},
            {x0 + 2 * halfW, 0.0},
            {x0 + 0.8 * halfW, -0.45 * halfH},
            {x0 + 0.5 * halfW, -halfH * 0.95},
            {x0, -0.25 * halfH}});
    c.fill(withAlpha(outer, 0.85));
    c.poly({{x0, 0.15 * halfH},
            {x0 + 0.6 * halfW, 0.5 * halfH},
            {x0 + 1.5 * halfW, 0.0},
            {x0 + 0.6 * halfW, -0.5 * halfH},
            {x0, -0.15 * halfH}});
    c.fill(hex(0xfff4c0, 0.95));
}

void burst(Canvas& c, int frame) {
    // Frames 1 to 16 map to 0 to 1. The square root makes the burst grow fast and then slow down,
    // from radius 0.4 to 2.5.
    double t = (frame - 1) / 15.0; // 0..1
    double r = 0.4 + 2.1 * std::sqrt(t);
    // The factor 1.05 brings alpha to zero just before the end: frame 15 still has 0.02, and frame
    // 16 draws nothing and stays blank.
    double a = std::max(0.0, 1.0 - t * 1.05);
    if (a <= 0) return;
    c.circle(0, 0, r);
    c.radialFill(0, 0, r,
                 {{0, hex(0xffffff, a)}, {0.5, hex(0xffe070, a * 0.8)}, {1, hex(0xff7020, 0)}});
    c.circle(0, 0, r * 1.05);
    c.stroke(hex(0xfff0b0, a * 0.8), 0.12);
    for (int i = 0; i < 10; ++i) {
        double ang = i * M_PI / 5 + 0.3;
        // Odd rays are 0.9 long and even ones 0.5, starting a little inside the ring so that no
        // gap shows.
        double r0 = r * 0.9, r1 = r * 0.9 + 0.5 + 0.4 * (i % 2);
        c.moveTo(r0 * std::cos(ang), r0 * std::sin(ang));
        c.lineTo(r1 * std::cos(ang), r1 * std::sin(ang));
        c.stroke(hex(0xffe070, a), 0.12);
    }
}

void armorGlow(Canvas& c) {
    c.ellipse(0, 0, 2.6, 3.0);
    // The gradient is a circle of radius 3 in an ellipse only 2.6 wide. Top and bottom fade to
    // zero, while the sides end at about 0.87 of the radius with alpha near 0.36, so they look
    // stronger.
    c.radialFill(0, 0, 3.0,
                 {{0, withAlpha(kArmor, 0.0)},
                  {0.7, withAlpha(kArmor, 0.08)},
                  {0.92, withAlpha(kArmor, 0.45)},
                  {1, withAlpha(kArmor, 0)}});
    c.ellipse(0, 0, 2.5, 2.9);
    c.stroke(withAlpha(lighter(kArmor, 0.5), 0.6), 0.06);
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3 + 0.4;
        c.circle(2.45 * std::cos(a), 2.85 * std::sin(a), 0.1);
        c.fill({1, 1, 1, 0.7});
    }
}

// Flame particles add up where they overlap, so each is a faint, soft tongue of flame that
// fills the middle of its square and narrows upward; for the fires on wrecks, a clot of
// three smaller tongues. Premultiplied white, drawn pixel by pixel.
double tongue(double x, double y, double cx, double cy, double scale) {
    const double u = (x - cx) / scale, v = (y - cy) / scale; // v grows upward
    // The width falls from 0.42 at v = -0.6 to about 0.19 at v = 0.8 and is constant beyond those
    // heights.
    const double width = 0.42 * (1 - 0.55 * std::clamp((v + 0.6) / 1.4, 0.0, 1.0));
    const double across = std::exp(-(u * u) / (2 * width * width / 4));
    // Brightness peaks slightly below the centre, at v = -0.1, and falls off both ways.
    const double along = std::exp(-std::pow((v + 0.1) / 0.62, 2));
    return across * along;
}

// 1 inside, easing to 0 at the border (|t| = 1).
double edgeFade(double t) {
    // Only the outer 0.3 fades: |t| up to 0.7 gives 1, 0.85 gives 0.5, and anything past the
    // border gives 0.
    const double u = std::clamp((1 - std::fabs(t)) / 0.3, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// A white N x N square whose coverage at each point (x, y in -1..1, y up) is alpha(x, y),
// as a DDS.
template <class Alpha> Bytes coverageDds(int N, Alpha alpha) {
    Canvas c(N, N);
    Surface s = c.take();
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
            const double x = (i + 0.5) / N * 2 - 1, y = 1 - (j + 0.5) / N * 2;
            const auto v =
                static_cast<uint32_t>(std::lround(std::clamp(alpha(x, y), 0.0, 1.0) * 255));
            reinterpret_cast<uint32_t*>(data + j * stride)[i] = v << 24 | v << 16 | v << 8 | v;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return encodeDds(s.get());
}

// A spark where a shot meets a prop: a round dot, solid in its middle, soft at its rim.
Bytes spark() {
    return coverageDds(32, [](double x, double y) {
        const double a = std::clamp((0.85 - std::sqrt(x * x + y * y)) / 0.5, 0.0, 1.0);
        return a * a;
    });
}

Bytes particle(bool clot) {
    return coverageDds(64, [clot](double x, double y) {
        const double a =
            clot ? std::max({tongue(x, y, 0, -0.05, 0.8), tongue(x, y, -0.3, -0.2, 0.55),
                             tongue(x, y, 0.32, -0.15, 0.6)})
                 : tongue(x, y, 0, 0, 1);
        // Fade to nothing before the square's border: many particles add up, and any
        // coverage left at the border shows as a hard edge of the glow.
        return a * edgeFade(x) * edgeFade(y);
    });
}

} // namespace

void addEffects(Registry& r) {
    r.picture(
        "data/hmA.png",
        [](Canvas& c, const Kit&) { glowBall(c, 0.44, hex(0xffe060), hex(0xff9020)); }, 2.0);
    r.picture(
        "data/hmB.png",
        [](Canvas& c, const Kit&) { glowBall(c, 0.36, hex(0xffa040), hex(0xff4010)); }, 2.0);
    r.picture(
        "data/hmC.png", [](Canvas& c, const Kit&) { bolt(c, 1.5, 0.36, weaponColour(3)); }, 2.0);
    r.picture(
        "data/hmE1.png", [](Canvas& c, const Kit&) { plasma(c, 1); }, 2.0);
    r.picture(
        "data/hmE2.png", [](Canvas& c, const Kit&) { plasma(c, 2); }, 2.0);
    for (int s = 1; s <= 5; ++s)
        r.picture("data/hmS" + std::to_string(s) + ".png",
                  [s](Canvas& c, const Kit&) { chargeBall(c, s); });
    r.picture(
        "data/SplashABE.png",
        [](Canvas& c, const Kit&) { muzzleFlash(c, 1.52, 0.94, hex(0xff9a20)); }, 2.0);
    r.picture(
        "data/SplashC.png",
        [](Canvas& c, const Kit&) { muzzleFlash(c, 1.34, 0.86, weaponColour(3)); }, 2.0);
    for (int f = 1; f <= 16; ++f)
        r.picture("data/be" + std::to_string(f) + ".png",
                  [f](Canvas& c, const Kit&) { burst(c, f); });
    r.picture("data/armor.png", [](Canvas& c, const Kit&) { armorGlow(c); });
    r.bytes("data/particle.dds", [](const Kit&) { return particle(false); });
    r.bytes("data/particle_clot.dds", [](const Kit&) { return particle(true); });
    r.bytes("data/spark.dds", [](const Kit&) { return spark(); });
}

} // namespace assetgen
