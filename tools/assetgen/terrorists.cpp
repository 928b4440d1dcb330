// The seven terrorist kinds: one table of looks, one drawing routine. Frames 1-4 walk; the
// death frames follow (kinds whose body stays fall flat, the others vanish in smoke).

#include "figure.h"
#include "registry.h"

#include <cmath>
#include <string>

namespace assetgen {
namespace {

// One row of the table: the look handed to drawFigure plus what changes between kinds. The frame
// count covers both phases, four walking frames and then the deaths, so it has to stay above 4 for
// a kind to have any death frames: 7 gives three, 8 gives four and 9 gives five.
struct TerroristKind {
    FigureStyle style;
    int frames;      // textures per facing
    bool bodyStays;  // after the last death frame the body stays (else the sprite hides)
    Pt muzzle;       // where its bullets start, relative to its box centre
    uint32_t bullet; // bullet colour
};

// Order matters, because addTerrorists turns the position into the number in the file names: the
// first row becomes terr1, the last terr7.
const TerroristKind kKinds[7] = {
    {{hex(0xc89070), hex(0x201810), hex(0x5b6b2f), hex(0x434f22), hex(0x3d3a2a), hex(0x2a2420),
      hex(0x1c1c20), hex(0x1c1c20), Headgear::Balaclava, Gun::Carbine, 1.0},
     8,
     true,
     {1.5, 0.4},
     0xffcc40},
    {{hex(0xf0c090), hex(0x6a4020), hex(0x7a7f88), hex(0x5c6068), hex(0x3b5a8a), hex(0x2a2a2a),
      hex(0xc0302a), hex(0xf4f4f4), Headgear::Beanie, Gun::Smg, 0.9},
     9,
     false,
     {1.5, 0.4},
     0xff6040},
    {{hex(0xb07850), hex(0x181410), hex(0x7a5230), hex(0x5e3e22), hex(0x2e2e2e), hex(0x3a2a1a),
      hex(0xe07a1f), hex(0xe07a1f), Headgear::Bandana, Gun::Rifle, 1.0},
     9,
     false,
     {1.5, 0.4},
     0xff9020},
    {{hex(0xe0a878), hex(0x3a2a1a), hex(0x6b7a3a), hex(0x4f5d35), hex(0x4f5d35), hex(0x2a2418),
      hex(0x56643a), hex(0x56643a), Headgear::Helmet, Gun::LongRifle, 1.1},
     7,
     true,
     {1.8, 0.7},
     0xfff060},
    {{hex(0x8a5a3a), hex(0x101010), hex(0x2a2a30), hex(0x44444e), hex(0x3a3a44), hex(0x1a1a1a),
      hex(0x7a2c9a), hex(0xf0d030), Headgear::Beret, Gun::Launcher, 1.25},
     7,
     true,
     {1.5, 0.9},
     0xff4080},
    {{hex(0xc0a080), hex(0x202020), hex(0x55708a), hex(0x3e5468), hex(0x3c4a58), hex(0x22262a),
      hex(0x8a8f96), hex(0x4a4f56), Headgear::GasMask, Gun::Launcher, 1.2},
     7,
     true,
     {1.5, 0.9},
     0x80ff60},
    {{hex(0xd8a070), hex(0x2a1a10), hex(0xc8302c), hex(0xe8e8e8), hex(0x23306a), hex(0xf0f0f0),
      hex(0xf4f4f4), hex(0xc8302c), Headgear::Cap, Gun::Smg, 0.85},
     8,
     false,
     {1.5, 0.4},
     0x60c0ff},
};

// Terrorists are drawn with the hero's figure shrunk to their 3-unit box.
constexpr double kShrink = 3.0 / 3.8;

// Builds the pose for holding the kind's gun. The muzzle is divided by kShrink because
// drawTerrorist scales the whole canvas by it: 1.5 becomes 1.9 here and lands on 1.5 again in the
// picture. Carbine and Rifle keep the pose's default grips.
FigurePose armed(const TerroristKind& k) {
    FigurePose p;
    p.muzzle = {k.muzzle.x / kShrink, k.muzzle.y / kShrink};
    if (k.style.gun == Gun::Launcher) {
        p.gripU = -1.25;
        p.foreU = -0.7;
    } else if (k.style.gun == Gun::LongRifle) {
        p.gripU = -1.3;
        p.foreU = -0.75;
    } else if (k.style.gun == Gun::Smg) {
        p.gripU = -0.75;
        p.foreU = -0.4;
    }
    return p;
}

void smoke(Canvas& c, double t, double cx, double cy) {
    // t 0..1: a puff that swells and thins out.
    const Pt blobs[7] = {{0, 0},       {0.7, 0.3},  {-0.6, 0.4}, {0.3, 0.9},
                         {-0.3, -0.4}, {0.8, -0.3}, {-0.8, -0.2}};
    for (int i = 0; i < 7; ++i) {
        // Three base radii, 0.45, 0.57 and 0.69, repeat over the blobs so the puff looks uneven;
        // each grows from 0.6 to 1.5 times its base as t goes from 0 to 1.
        double r = (0.45 + 0.12 * (i % 3)) * (0.6 + 0.9 * t);
        double x = cx + blobs[i].x * (0.6 + t), y = cy + blobs[i].y * (0.6 + t) + t * 0.6;
        c.circle(x, y, r);
        c.outlined(withAlpha(mix(hex(0x6a6a6a), hex(0xb8b0a0), t), 0.95 * (1 - 0.7 * t)), 0.05,
                   withAlpha(kInk, 0.6 * (1 - t)));
    }
    // A flash at the heart of the puff that shrinks and fades. Its alpha reaches 0 exactly at t =
    // 0.5 and would turn negative beyond it.
    if (t < 0.5) {
        c.circle(cx, cy, 0.7 * (1 - t));
        c.fill(hex(0xffb030, 0.8 * (1 - 2 * t)));
    }
}

void drawTerrorist(Canvas& c, const TerroristKind& k, int frame) {
    c.scale(kShrink, kShrink);
    FigurePose p = armed(k);
    if (frame <= 4) {
        // Only the ankles are taken from the walking pose, so the grips and muzzle set by armed
        // stay in force.
        FigurePose legs = legsPose(frame);
        p.nearAnkle = legs.nearAnkle;
        p.farAnkle = legs.farAnkle;
        c.ellipse(0.05, -1.92, 0.8, 0.1);
        c.fill({0, 0, 0, 0.25});
        drawFigure(c, k.style, p, kAll);
        return;
    }
    int deaths = k.frames - 4, d = frame - 4; // d = 1..deaths
    // Reaches 1 on the last death frame, so a body that stays ends turned by a full quarter
    // circle. With four deaths the angles are 22.5, 45, 67.5 and 90 degrees.
    double t = double(d) / deaths;
    if (!k.bodyStays && d > 2) { // gone in a puff of smoke
        // The divisor keeps t below 1, so some smoke is left in the last frame: five deaths give
        // 1/4, 2/4 and 3/4, four give 1/3 and 2/3.
        smoke(c, double(d - 2) / (deaths - 1), 0.0, -0.2);
        return;
    }
    double a = k.bodyStays ? (M_PI / 2) * t : (d == 1 ? 0.3 : 0.8);
    // From the second death frame on the arms fly out and the gun is no longer drawn.
    p.armsFlung = d >= 2;
    p.gun = d < 2;
    p.nearAnkle = {0.25, -1.8};
    p.farAnkle = {0.0, -1.75};
    c.save();
    // Shifts the figure as it tips, by nothing when upright and by 1.7 across and 0.42 up when
    // flat. It comes before the rotation, so it acts along the picture's axes and not the body's.
    c.translate(1.7 * std::sin(a), 0.42 * std::sin(a));
    // These three calls turn the figure about the point (0, -1.9) at its feet instead of the box
    // centre.
    c.translate(0, -1.9);
    c.rotate(a);
    c.translate(0, 1.9);
    drawFigure(c, k.style, p, kAll);
    c.restore();
    // Drawn after the restore, so the first puff is not tilted with the body and covers it,
    // leading into the smoke-only frames.
    if (!k.bodyStays && d == 2) smoke(c, 0.0, 0.0, 0.0);
}

void drawBullet(Canvas& c, uint32_t colour) {
    Rgb col = hex(colour);
    c.circle(0, 0, 0.48);
    // The glow is solid out to 0.55 of its radius, about 0.264, which is just past the core drawn
    // next, and fades to nothing from there.
    c.radialFill(0, 0, 0.48, {{0, col}, {0.55, col}, {1, withAlpha(col, 0)}});
    c.circle(0, 0, 0.26);
    c.outlined(col, 0.04, darker(col, 0.5));
    c.circle(-0.06, 0.06, 0.09);
    c.fill({1, 1, 1, 0.9});
}

} // namespace

void addTerrorists(Registry& r) {
    for (int kind = 1; kind <= 7; ++kind) {
        const TerroristKind& k = kKinds[kind - 1];
        std::string base = "data/terr" + std::to_string(kind);
        for (int f = 1; f <= k.frames; ++f)
            r.facingPair(
                base + "sl" + std::to_string(f) + ".png", base + "sr" + std::to_string(f) + ".png",
                [&k, f](Canvas& c, const Kit&) { drawTerrorist(c, k, f); }, 2.0);
        r.picture(
            base + "m.png", [&k](Canvas& c, const Kit&) { drawBullet(c, k.bullet); }, 2.0);
    }
}

} // namespace assetgen
