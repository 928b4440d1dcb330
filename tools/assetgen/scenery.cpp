// Scenery: the scrolling background and foreground tiles, the buildings and the wagons.
// Tiles are cut from one panorama that repeats after its last tile, so neighbours (and the
// last tile and the first) join without a seam. Everything is drawn in world y.

#include "registry.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// World width of one tile. The panorama periods below are whole multiples of it.
constexpr double kTileW = 32.0;
constexpr double kStreetLine = -9.9; // soles of everything standing in the city
constexpr double kDeckLine = -7.9;   // soles of everything standing on the train
// Shared by the drawn track and the wagons' wheels, so the wheels meet the rail.
constexpr double kRailTop = -10.1;
constexpr double kRim = 0.07;

// Small deterministic generator for scenery details.
class Dice {
  public:
    // The multiplication spreads neighbouring seeds such as 11 and 12 far apart, so they don't
    // start with similar values.
    explicit Dice(uint32_t seed) : s_(seed * 2654435761u + 1) {}
    // Returns a value from 0 up to but not including 1, built from the upper 24 bits of the state.
    // The sequence depends only on the seed and the number of calls, so an extra call in the
    // middle of a drawing changes everything random after it.
    double next() {
        s_ = s_ * 1664525u + 1013904223u;
        return (s_ >> 8) / double(1 << 24);
    }
    double range(double a, double b) { return a + (b - a) * next(); }

  private:
    uint32_t s_;
};

// Sets up a tile canvas: x in panorama units (tile i covers 32(i-1)..32i), y in world units.
void tileFrame(Canvas& c, int tile, double centreY) {
    // Tile 2 shifts by -48, which puts panorama x 48 at the sprite's centre and shows 32 to 64.
    c.translate(-kTileW / 2 - kTileW * (tile - 1), -centreY);
}

// Calls draw(offset) for the copies of a periodic panorama that can reach the tile.
template <class Fn> void wrapped(double period, Fn draw) {
    // Three copies are enough because a tile lies within one period. A shape that overhangs the
    // right end of the panorama shows up at the left end through the copy at -period. Whatever
    // draw paints must come out the same for every offset.
    for (double o : {-period, 0.0, period}) draw(o);
}

// --- City -------------------------------------------------------------------------------

void cityBackground(Canvas& c, int tile) {
    // Four tiles make one loop, matching the four files registered for this background.
    const double period = 4 * kTileW;
    tileFrame(c, tile, 3.0);
    // Plain bands are drawn far wider than the panorama, so they cover any tile without being
    // wrapped.
    c.rect(-1000, -5.5, 3000, 17);
    c.linearFill(
        0, 11, 0, -5,
        {{0, hex(0x1d2b53)}, {0.55, hex(0x5a5f8f)}, {0.85, hex(0xd88a6a)}, {1, hex(0xf0b070)}});
    // Two rows of skyline: far and pale, then nearer and darker, with lit windows.
    for (int layer = 0; layer < 2; ++layer) {
        Rgb col = layer == 0 ? hex(0x6a6f98) : hex(0x3a3f62);
        // Seeded by layer and not by tile: every tile rebuilds the same skyline and shows its own
        // part of it. A seed that varied with the tile would break the joins.
        Dice d(11 + layer);
        std::vector<std::array<double, 3>> blocks;
        for (double x = 0; x < period;) {
            double w = d.range(2.5, 6.0), h = layer == 0 ? d.range(3, 9) : d.range(1.5, 6.5);
            // The blocks are rolled once, before wrapping, so all three copies share them. A block
            // is at least 2.5 wide and overlaps the next by at most 0.5, so the loop always
            // advances.
            blocks.push_back({x, w, h});
            x += w + d.range(-0.5, 0.6);
        }
        // Close the loop: the last block stops at the period.
        wrapped(period, [&](double o) {
            for (auto [x, w, h] : blocks) {
                // A block starting at 126 with width 5 is cut to 2, ending exactly at 128 where
                // the next copy starts. The bindings are copies, so the stored block keeps its
                // width for the other passes.
                if (x + w > period) w = period - x;
                double top = -5 + h;
                c.rect(o + x, -5.5, w, top + 5.5);
                c.fill(col);
                if (layer == 0) continue;
                // Seeded from the block's own x, without the offset, so each copy lights the same
                // windows. The far layer has already been skipped and stays plain.
                Dice lit(uint32_t(x * 100));
                for (double wy = -4.5; wy < top - 0.6; wy += 0.7)
                    for (double wx = x + 0.35; wx < x + w - 0.35; wx += 0.6)
                        if (lit.next() < 0.3) {
                            c.rect(o + wx, wy, 0.25, 0.3);
                            c.fill(hex(0xf6d27a, 0.9));
                        }
            }
        });
    }
}

// The street: a railing and hedge at the back, pavement (the walking line at -9.9), kerb, road.
void cityForeground(Canvas& c, int tile) {
    // Two tiles make this loop of 64 units. The spacings used below, 1.0, 1.6, 2.0 and 8.0, all
    // divide 64, so the pattern carries on evenly across the join; a new spacing has to do the
    // same.
    const double period = 2 * kTileW;
    tileFrame(c, tile, -8.0);
    // Railing against the skyline.
    wrapped(period, [&](double o) {
        for (double x = 0; x < period; x += 1.0) {
            c.rect(o + x, -4.9, 0.12, 0.8);
            c.fill(hex(0x2c3038));
        }
    });
    c.rect(-1000, -4.2, 3000, 0.14);
    c.fill(hex(0x2c3038));
    c.rect(-1000, -5.4, 3000, 0.6);
    c.fill(hex(0x2e5a32));
    wrapped(period, [&](double o) {
        for (double x = 0.4; x < period; x += 1.6) {
            // Round tops centred inside the hedge band, breaking up its straight upper edge at
            // -4.8.
            c.circle(o + x, -4.95, 0.45);
            c.fill(hex(0x3a6e3c));
        }
    });
    // Pavement from the building line to the kerb, slabs in light perspective.
    c.rect(-1000, -10.3, 3000, 4.95);
    c.linearFill(0, -5.35, 0, -10.3, {{0, hex(0x8e8a84)}, {1, hex(0xb4aea4)}});
    for (double y : {-6.3, -7.4, -8.6}) {
        c.rect(-1000, y, 3000, 0.05);
        c.fill(hex(0x7a766f));
    }
    wrapped(period, [&](double o) {
        for (double x = 0; x < period; x += 2.0) {
            // Each joint leans 0.6 to the right toward the back, which together with the narrowing
            // gaps between the cross lines suggests depth.
            c.moveTo(o + x + 0.6, -5.35);
            c.lineTo(o + x, -10.3);
            c.stroke(hex(0x7a766f), 0.05);
        }
    });
    // The walking line: a faint worn strip where feet fall.
    c.rect(-1000, kStreetLine - 0.08, 3000, 0.16);
    c.fill(hex(0x9c978f, 0.6));
    // Kerb, shadow line and road continue downward from the pavement's front edge at -10.3.
    c.rect(-1000, -10.75, 3000, 0.45);
    c.fill(hex(0xd0cbc2));
    c.rect(-1000, -10.8, 3000, 0.08);
    c.fill(hex(0x5a5650));
    c.rect(-1000, -12.1, 3000, 1.3);
    c.fill(hex(0x3b3d42));
    wrapped(period, [&](double o) {
        for (double x = 1.0; x < period; x += 8.0) {
            c.rect(o + x, -11.55, 3.2, 0.16);
            c.fill(hex(0xe8e2c8));
        }
    });
}

// One building's measurements. The scales must agree with the picture's asset row, since the
// canvas spans 1.6 times the row's scale and the walls are sized from half of that. The y is the
// world height of the sprite's centre, used to find the ground.
struct BuildingKind {
    double scaleX, scaleY, y;
    uint32_t wall, trim;
    double floorH, windowW, windowGap;
    std::vector<Pt> fireWindows; // offsets from the centre where fires burn
    int roof;                    // 0 flat, 1 stepped, 2 gabled, 3 water tower
};

// Indexed from 0, while the file names count from 1: entry 0 is data/Bld1.png.
const BuildingKind kBuildings[8] = {
    {21.15, 12.05, 2.4, 0xa0523c, 0x6e3426, 2.2, 1.2, 1.1, {{5.5, 4.5}, {-5.5, 4.5}}, 0},
    {32.225,
     12.225,
     2.16,
     0x8a8f96,
     0x5a5f66,
     2.2,
     1.4,
     1.2,
     {{-7.5, 2.2}, {-20, 4.5}, {7.5, 2.2}, {20, 4.5}},
     1},
    {12.975,
     12.0,
     2.43,
     0xc8a86a,
     0x8a6e3a,
     2.4,
     1.1,
     0.9,
     {{0, -0.3}, {6.5, -0.3}, {-6.5, -0.3}},
     2},
    {25.925, 10.7, 3.44, 0x5a6e86, 0x3a4a5e, 2.0, 1.6, 0.8, {}, 0},
    {31.825,
     12.25,
     2.3,
     0x6e5a4a,
     0x4a3a2e,
     2.6,
     1.5,
     1.0,
     {{-4, -4}, {-11.5, -4}, {-19.5, -4}, {4, -4}, {12, -4}, {19.2, -4}},
     3},
    {26.275, 12.275, 2.3, 0xb8b0a0, 0x7e766a, 2.2, 1.3, 1.0, {{-13, 2.2}, {12.5, 2.2}}, 1},
    {18.65, 11.05, 3.2, 0x7a8a5a, 0x55633c, 2.0, 1.2, 0.9, {{1, 1.6}, {-2, 1.6}, {4, 1.6}}, 2},
    {39.2,
     12.175,
     2.7,
     0x9a6a5a,
     0x6a443a,
     2.3,
     1.3,
     1.0,
     {{-11, -0.5},
      {-16.5, -0.5},
      {-21.7, -0.5},
      {-27.3, -0.5},
      {11, -0.5},
      {16.5, -0.5},
      {21.7, -0.5},
      {27.3, -0.5}},
     0},
};

void drawBuilding(Canvas& c, const BuildingKind& k) {
    // The 0.25 left at each side makes room for the cornice and gable, which overhang the wall by
    // up to 0.2, and for their outlines.
    double halfW = 0.8 * k.scaleX - 0.25, halfH = 0.8 * k.scaleY;
    // World y -7 is converted to sprite coordinates, then kept inside the canvas. The first
    // building gets -9.4, just above its limit of -9.62; the seventh would get -10.2 and is held
    // at -8.82.
    double base = std::max(-7.0 - k.y, -halfH + 0.02); // standing on the pavement's back
    // The 0.6 kept free above the wall holds the gable's peak, which rises 0.5 over it.
    double top = halfH - 0.6;
    Rgb wall = hex(k.wall), trim = hex(k.trim);
    c.rect(-halfW, base, 2 * halfW, top - base);
    c.outlined(wall, kRim);
    // Roof.
    if (k.roof == 1) {
        c.rect(-halfW * 0.6, top - 1.2, halfW * 1.2, 1.2);
        c.outlined(trim, kRim);
    } else if (k.roof == 2) {
        c.poly({{-halfW - 0.2, top - 1.4}, {0, top + 0.5}, {halfW + 0.2, top - 1.4}});
        c.outlined(hex(0x6a3a30), kRim);
    } else if (k.roof == 3) {
        c.rect(halfW * 0.4, top - 1.6, 2.4, 1.6);
        c.outlined(hex(0x5a4030), kRim);
    }
    // The cornice goes over the roof shapes, hiding where they meet the top of the wall.
    c.rect(-halfW - 0.15, top - 0.5, 2 * halfW + 0.3, 0.5);
    c.outlined(trim, kRim);
    // Floors and windows from the ground storey up; the fire windows are burnt out.
    c.rect(-halfW, base, 2 * halfW, 0.5);
    c.outlined(trim, kRim);
    // The wall colour is the seed, so each building has its own fixed pattern of lit windows;
    // changing the colour also changes the pattern.
    Dice d(uint32_t(k.wall));
    double pitch = k.windowW + k.windowGap;
    // Fits whole columns and centres them. The first building has a half width of 16.67 and a
    // pitch of 2.3, which gives 14 columns with glass from -15.55 to 15.55.
    int cols = int((2 * halfW - k.windowGap) / pitch);
    double x0 = -cols * pitch / 2 + k.windowGap / 2;
    // A storey is added only while its window tops stay below top - 1.5, clear of the cornice. The
    // first building gets 7.
    for (double fy = base + 1.2; fy + k.floorH * 0.55 < top - 1.5; fy += k.floorH) {
        c.rect(-halfW, fy - 0.25, 2 * halfW, 0.12);
        c.fill(darker(wall, 0.15));
        for (int i = 0; i < cols; ++i) {
            double wx = x0 + i * pitch;
            double wh = k.floorH * 0.55;
            // Leaves out ground-storey windows that come within 1.3 of the centre, where the door
            // and its 2.4 wide lintel go. The skip comes before the roll, so a skipped window uses
            // no random value.
            if (fy < base + 3.0 && std::abs(wx + k.windowW / 2) < k.windowW / 2 + 1.3) continue;
            bool lit = d.next() < 0.25;
            c.rect(wx, fy, k.windowW, wh);
            c.outlined(lit ? hex(0xf3d88a) : hex(0x3a4a66), kRim * 0.7);
            c.moveTo(wx + k.windowW / 2, fy);
            c.lineTo(wx + k.windowW / 2, fy + wh);
            c.stroke(trim, 0.06);
            c.rect(wx - 0.1, fy - 0.12, k.windowW + 0.2, 0.12);
            c.fill(lighter(trim, 0.2));
        }
    }
    // Fire positions are measured from the sprite's centre, not from the window grid, so the burnt
    // opening is painted over whatever windows lie there. Soot rises up to 2.1 above the point. A
    // position too close to the wall's side or beyond it is ignored.
    for (Pt f : k.fireWindows) {
        if (std::abs(f.x) > halfW - 0.5) continue;
        c.roundRect(f.x - 1.0, f.y - 0.9, 2.0, 1.6, 0.2);
        c.outlined(hex(0x1a1410), kRim);
        c.poly({{f.x - 1.1, f.y + 0.7},
                {f.x - 0.6, f.y + 1.9},
                {f.x + 0.2, f.y + 1.2},
                {f.x + 0.7, f.y + 2.1},
                {f.x + 1.1, f.y + 0.7}});
        c.fill(hex(0x202020, 0.45));
    }
    // Door at the street.
    c.rect(-0.9, base, 1.8, 2.6);
    c.outlined(hex(0x4a3020), kRim);
    // The lintel is 0.3 wider than the door on each side and sits on its top edge.
    c.rect(-1.2, base + 2.6, 2.4, 0.3);
    c.outlined(trim, kRim);
}

// --- Train ------------------------------------------------------------------------------

void trainBackground(Canvas& c, int tile) {
    const double period = 4 * kTileW;
    tileFrame(c, tile, 2.8);
    c.rect(-1000, -7, 3000, 20);
    c.linearFill(0, 12, 0, -6.4, {{0, hex(0x4a90d0)}, {0.7, hex(0xb8dcf0)}, {1, hex(0xe8f0e0)}});
    wrapped(period, [&](double o) {
        // Clouds, mountains, hills, trees; each a sum of whole sine periods so it repeats.
        for (int i = 0; i < 6; ++i) {
            // Six clouds 21.3 apart nearly fill the 128 period: the last starts at 116.5 and the
            // next copy's first at 138, so the gap over the join looks like the others.
            double x = o + 10 + i * 21.3, y = 8.5 + 1.5 * std::sin(i * 2.1);
            for (int b = 0; b < 4; ++b) {
                c.ellipse(x + b * 1.3, y + (b % 2) * 0.5, 1.6, 0.9);
                c.fill(hex(0xffffff, 0.85));
            }
        }
        // Draws one filled hill line down to y -7. f1 and f2 are waves per period and must be
        // whole numbers, so that the height at the end equals the height at the start; 3.5 would
        // leave a step at the join. The calls below go from far to near, each covering the foot of
        // the one before.
        auto ridge = [&](double base, double amp, double f1, double f2, Rgb col) {
            c.moveTo(o, -7);
            for (double x = 0; x <= period + 0.01; x += 0.5) {
                double y = base + amp * (0.6 * std::sin(2 * M_PI * f1 * x / period) +
                                         0.4 * std::sin(2 * M_PI * f2 * x / period + 1.3));
                c.lineTo(o + x, y);
            }
            c.lineTo(o + period, -7);
            c.close();
            c.fill(col);
        };
        ridge(2.0, 2.5, 3, 7, hex(0x8aa0b8));
        ridge(-1.5, 1.6, 5, 11, hex(0x6f9a5a));
        ridge(-3.8, 0.8, 8, 17, hex(0x5a8a44));
        for (double x = 2; x < period; x += 6.4) {
            // The height comes from x and not from tx, so a tree and its wrapped copies stand at
            // the same level.
            double tx = o + x, ty = -4.2 + 0.4 * std::sin(x);
            c.rect(tx - 0.12, ty - 1.0, 0.24, 1.2);
            c.fill(hex(0x5a4030));
            c.circle(tx, ty + 0.4, 0.8);
            c.fill(hex(0x3e6e34));
        }
        // Telegraph poles along the line.
        for (double x = 0; x < period; x += 16) {
            c.rect(o + x, -6.5, 0.14, 4.2);
            c.fill(hex(0x5a4030));
            // The crossarm is 1.14 wide so that it centres on the pole, whose middle is at x +
            // 0.07.
            c.rect(o + x - 0.5, -2.6, 1.14, 0.12);
            c.fill(hex(0x5a4030));
        }
    });
    // One straight wire just above the crossarms; it runs the full width and needs no wrapping.
    c.moveTo(-1000, -2.45);
    c.lineTo(2000, -2.45);
    c.stroke(hex(0x2a2a2a, 0.6), 0.04);
    c.rect(-1000, -6.5, 3000, 1.0);
    c.fill(hex(0x6a8a48));
}

// The track under the train: grass, ballast, sleepers and the rails the wheels run on.
void trainForeground(Canvas& c, int tile) {
    // Loops over two tiles like the city street, so the sleeper spacing of 1.6 fits it exactly 40
    // times.
    const double period = 2 * kTileW;
    tileFrame(c, tile, -9.2);
    c.rect(-1000, -12.1, 3000, 5.8);
    c.linearFill(
        0, -6.3, 0, -12.1,
        {{0, hex(0x6a8a48)}, {0.25, hex(0x5e7a3e)}, {0.45, hex(0x8a8478)}, {1, hex(0x6a655c)}});
    // The train's walking line: a ledge of the embankment.
    c.rect(-1000, kDeckLine - 0.06, 3000, 0.12);
    c.fill(hex(0x4e6a34));
    wrapped(period, [&](double o) {
        // Created inside the wrapped call so each copy replays the same stones. A generator shared
        // by the copies would carry on from one to the next, and the ballast would not match at
        // the join.
        Dice d(7);
        for (double x = 0; x < period; x += 0.35) {
            c.circle(o + x, -10.9 - d.range(0, 1.0), d.range(0.05, 0.14));
            c.fill(hex(0x55504a));
        }
        for (double x = 0; x < period; x += 1.6) {
            c.rect(o + x, kRailTop - 0.45, 0.9, 0.25);
            c.outlined(hex(0x5a4030), 0.04);
        }
    });
    // The rail is painted after the sleepers and covers their upper edge; its top is the height
    // the wheels stand on.
    c.rect(-1000, kRailTop - 0.22, 3000, 0.22);
    c.fill(hex(0x9aa0a8));
    c.rect(-1000, kRailTop - 0.05, 3000, 0.05);
    c.fill(hex(0xd8dce0));
}

// One wagon's measurements. As with the buildings, the scales must agree with the asset row, and y
// is the world height of the sprite's centre.
struct WagonKind {
    double scaleX, scaleY, y;
    double bodyHalf; // half length of the body (the roof box)
    double roof;     // roof height above the wagon's centre (0: flat wagon)
    int style;       // 0 flat, 1 boxcar, 2 tank, 3 coach
    uint32_t colour;
};

const WagonKind kWagons[4] = {
    {17.5, 5.0, -8.3, 12.3, 0, 0, 0x7a5a3a},
    {17.5, 7.0, -6.1, 11.0, 3.5, 1, 0x9a3a2a},
    {20.0, 7.0, -6.3, 11.0, 3.0, 2, 0x2e3e4e},
    {32.5, 7.0, -6.0, 22.5, 3.0, 3, 0x2f6a4a},
};

void bogie(Canvas& c, double x, double deck, double rail) {
    // The radius is chosen so the wheels touch the rail and stay under the deck frame. With the
    // deck at -7.9 and the rail at -10.1 it is about 0.77, so the wheel tops reach -8.56, below
    // the frame's underside at -8.45.
    double r = (deck - 0.5 - rail) / 2.2;
    c.rect(x - 1.6, rail + r, 3.2, 0.35);
    c.outlined(hex(0x2a2c30), kRim);
    for (double dx : {-0.95, 0.95}) {
        c.circle(x + dx, rail + r, r);
        c.outlined(hex(0x3a3c42), kRim);
        c.circle(x + dx, rail + r, r * 0.3);
        c.fill(hex(0x8a8f98));
    }
}

void drawWagon(Canvas& c, const WagonKind& k) {
    // From here y is a world height, so the shared deck and rail constants apply directly; x stays
    // relative to the wagon's middle.
    c.translate(0, -k.y); // world y
    double deck = kDeckLine, half = k.style == 3 ? 22.8 : 12.3;
    Rgb col = hex(k.colour);
    // Couplers reach toward the neighbours below the deck.
    double reach = 0.8 * k.scaleX - 0.05;
    // The coupler bar runs almost to the canvas edge, past the deck: 13.95 against 12.3 for the
    // first wagon.
    c.rect(-reach, deck - 1.0, 2 * reach, 0.22);
    c.fill(hex(0x2a2c30));
    for (double x : {-half + 2.6, half - 2.6}) bogie(c, x, deck, kRailTop);
    c.rect(-half, deck - 0.55, 2 * half, 0.55);
    c.outlined(hex(0x3a3c42), kRim);
    // Roof height in world units, for example -2.6 for the boxcar. The flat wagon does not use it.
    double roof = k.y + k.roof;
    switch (k.style) {
    case 0:
        c.rect(-half, deck - 0.2, 2 * half, 0.2);
        c.fill(col);
        // Eleven stakes from -12 to 12. The bound lies slightly beyond the last one, so rounding
        // in the repeated additions cannot drop it.
        for (double x = -half + 0.3; x <= half - 0.2; x += 2.4) {
            c.rect(x, deck, 0.16, 0.55);
            c.outlined(darker(col, 0.2), 0.04);
        }
        break;
    case 1:
        c.rect(-k.bodyHalf, deck, 2 * k.bodyHalf, roof - deck);
        c.outlined(col, kRim);
        for (double x = -k.bodyHalf + 1.2; x < k.bodyHalf; x += 1.2) {
            c.moveTo(x, deck + 0.1);
            c.lineTo(x, roof - 0.1);
            c.stroke(darker(col, 0.2), 0.05);
        }
        // The door covers the plank lines behind it and ends 0.3 below the roof, leaving room for
        // the roof slab.
        c.rect(-2.2, deck + 0.2, 4.4, roof - deck - 0.5);
        c.outlined(darker(col, 0.15), kRim);
        c.rect(-k.bodyHalf - 0.1, roof - 0.25, 2 * k.bodyHalf + 0.2, 0.25);
        c.outlined(hex(0x4a4c52), kRim);
        break;
    case 2: {
        // The radius is half the space between deck and roof, less 0.05. Used as the corner radius
        // too, it turns the box into a tank with round ends: about 2.25 here, centred at -5.6.
        double mid = (deck + roof) / 2, rr = (roof - deck) / 2 - 0.05;
        c.rect(-k.bodyHalf + rr * 0.6, deck, 2 * (k.bodyHalf - rr * 0.6), 0.3);
        c.fill(hex(0x2a2c30));
        c.roundRect(-k.bodyHalf, mid - rr, 2 * k.bodyHalf, 2 * rr, rr);
        c.outlined(col, kRim);
        c.rect(-k.bodyHalf + 1, mid + rr * 0.35, 2 * k.bodyHalf - 2, rr * 0.2);
        c.fill(lighter(col, 0.2));
        // The hatch's top lies exactly at roof height, slightly above the tank's curve.
        c.rect(-0.8, roof - 0.35, 1.6, 0.35);
        c.outlined(hex(0x4a4c52), kRim);
        break;
    }
    default:
        c.rect(-k.bodyHalf, deck, 2 * k.bodyHalf, roof - deck);
        c.outlined(col, kRim);
        c.rect(-k.bodyHalf, deck + 0.6, 2 * k.bodyHalf, 0.3);
        c.fill(hex(0xe8d8a0));
        // The bound keeps a window from running into the end wall: 18 windows fit, the last ending
        // at 21.1 on a body that ends at 22.5.
        for (double x = -k.bodyHalf + 1.2; x + 1.6 < k.bodyHalf - 0.8; x += 2.4) {
            c.roundRect(x, deck + 1.5, 1.6, 1.6, 0.2);
            c.outlined(hex(0xb8d4e8), kRim * 0.8);
        }
        c.roundRect(-k.bodyHalf - 0.1, roof - 0.35, 2 * k.bodyHalf + 0.2, 0.35, 0.15);
        c.outlined(hex(0x4a4c52), kRim);
        break;
    }
}

} // namespace

void addScenery(Registry& r) {
    // The tile counts here and in the next loop must equal the number of tiles in each panorama's
    // period, or the last tile no longer joins the first. Loop numbers are captured by value
    // because the drawing happens later.
    for (int t = 1; t <= 4; ++t) {
        std::string n = std::to_string(t);
        r.picture("data/BackgroundCity" + n + ".jpg",
                  [t](Canvas& c, const Kit&) { cityBackground(c, t); });
        r.picture("data/BackgroundTrain" + n + ".png",
                  [t](Canvas& c, const Kit&) { trainBackground(c, t); });
    }
    for (int t = 1; t <= 2; ++t) {
        std::string n = std::to_string(t);
        r.picture("data/ForegroundCity" + n + ".png",
                  [t](Canvas& c, const Kit&) { cityForeground(c, t); });
        r.picture("data/ForegroundTrain" + n + ".png",
                  [t](Canvas& c, const Kit&) { trainForeground(c, t); });
    }
    // File numbers start at 1 and table indexes at 0, hence k - 1; the loop limit has to match the
    // table's size.
    for (int k = 1; k <= 8; ++k)
        r.picture("data/Bld" + std::to_string(k) + ".png",
                  [k](Canvas& c, const Kit&) { drawBuilding(c, kBuildings[k - 1]); });
    for (int k = 1; k <= 4; ++k)
        r.picture("data/vagon" + std::to_string(k) + ".png",
                  [k](Canvas& c, const Kit&) { drawWagon(c, kWagons[k - 1]); });
}

} // namespace assetgen
