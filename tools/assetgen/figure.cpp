/*
 * Paints a side-view soldier as layered outlined shapes, from a style (colours, headgear, gun,
 * bulk) and a pose (hip, ankles, lean, muzzle). drawFigure runs the layers from back to front:
 * legs, then arms with the gun, then torso and head, so later shapes hide the joins of earlier
 * ones. The upper body hangs on the hip and turns with the lean, while ankles and muzzle are fixed
 * points the limbs have to reach; joint places the knees and elbows in between. legsPose sets the
 * ankles for a frame and leaves the rest of the pose at its defaults.
 */
#include "figure.h"

#include <cmath>

namespace assetgen {
namespace {

constexpr double kRim = 0.05; // outline width in model units

Pt add(Pt a, Pt b) {
    return {a.x + b.x, a.y + b.y};
}
Pt sub(Pt a, Pt b) {
    return {a.x - b.x, a.y - b.y};
}
Pt mul(Pt a, double k) {
    return {a.x * k, a.y * k};
}
// Radians, counter-clockwise with y pointing up: {1, 0} turned by pi/2 becomes {0, 1}. A figure
// facing right therefore leans back for a positive angle.
Pt rot(Pt p, double a) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}
Pt rotAbout(Pt p, Pt c, double a) {
    return add(c, rot(sub(p, c), a));
}

// The boot is moved to the ankle but never rotated, so the foot stays level whatever the leg does.
// Its lowest edge is 0.1 below the ankle: an ankle at y -1.8 puts the sole at -1.9.
void boot(Canvas& c, Pt ankle, Rgb col) {
    c.save();
    c.translate(ankle.x, ankle.y);
    c.poly({{-0.16, 0.16}, {0.12, 0.16}, {0.16, 0.02}, {0.36, -0.02}, {0.38, -0.1}, {-0.17, -0.1}});
    c.outlined(col, kRim);
    c.rect(-0.17, -0.1, 0.55, 0.05);
    c.fill(darker(col, 0.45));
    c.restore();
}

// The bones add up to a reach of 1.8 from hip to ankle, and {1, 0} makes the knee bend forward.
// The shin goes first so that the thigh overlaps it at the knee, and the boot last so that it
// covers the end of the shin.
void leg(Canvas& c, Pt hip, Pt ankle, Rgb pants, Rgb boots) {
    Pt knee = joint(hip, ankle, 0.92, 0.88, {1, 0});
    c.limb(knee, ankle, 0.28, pants, kRim);
    c.limb(hip, knee, 0.34, pants, kRim);
    boot(c, ankle, boots);
}

// Works in the head's own frame, with the centre of the skull at the origin and the face toward
// +x. Skull and nose are painted before the headgear, so each case only has to cover what it
// hides.
void drawHead(Canvas& c, const FigureStyle& st, Pt h, double tilt) {
    const double r = 0.4;
    c.save();
    c.translate(h.x, h.y);
    c.rotate(tilt);
    Rgb skin = st.skin;
    // Face with a nose bump.
    c.circle(0, 0, r);
    c.moveTo(r * 0.9, 0.05);
    c.outlined(skin, kRim);
    c.poly({{0.36, 0.06}, {0.49, -0.04}, {0.37, -0.1}});
    c.outlined(skin, kRim * 0.8);
    auto eye = [&](Rgb col) {
        c.ellipse(0.22, 0.06, 0.05, 0.07);
        c.fill(col);
    };
    auto hairCap = [&]() {
        c.moveTo(-r, 0.02);
        // The angle falls from pi through pi/2, which is the crown because y points up; a plain
        // cairo_arc would run under the chin instead. The arc stops at about (0.31, 0.26), and the
        // curve then returns to the nape, leaving the face free.
        cairo_arc_negative(c.cr(), 0, 0, r, M_PI, M_PI * 0.22);
        c.curveTo(0.2, 0.28, -0.1, 0.2, -0.3, -0.22);
        c.close();
        c.outlined(st.hair, kRim);
    };
    switch (st.head) {
    case Headgear::Headband:
        hairCap();
        c.poly({{-0.39, 0.12}, {0.38, 0.2}, {0.37, 0.08}, {-0.4, 0.0}});
        c.outlined(st.headgear, kRim * 0.8);
        c.poly({{-0.38, 0.06}, {-0.72, -0.08}, {-0.68, 0.04}});
        c.outlined(st.headgear, kRim * 0.8);
        c.poly({{-0.38, 0.04}, {-0.62, -0.22}, {-0.55, -0.1}});
        c.outlined(st.headgear, kRim * 0.8);
        eye(kInk);
        break;
    case Headgear::Balaclava:
        // Slightly larger than the skull (0.416 against 0.4) so that the cloth covers the skin
        // circle. The slot is then painted back in skin colour, and the eye has to follow it.
        c.circle(0, 0, r * 1.04);
        c.outlined(st.headgear, kRim);
        c.roundRect(0.02, -0.02, 0.4, 0.17, 0.06);
        c.fill(skin);
        eye(kInk);
        break;
    case Headgear::Beanie:
        hairCap();
        c.moveTo(-r * 1.05, 0.08);
        cairo_arc_negative(c.cr(), 0, 0.06, r * 1.05, M_PI, 0);
        c.close();
        c.outlined(st.headgear, kRim);
        // The band spans y 0.02 to 0.16 and is painted after the dome, so it hides the dome's
        // lower edge at about 0.06.
        c.roundRect(-0.44, 0.02, 0.88, 0.14, 0.05);
        c.outlined(st.accent, kRim * 0.8);
        c.circle(-0.05, 0.52, 0.1);
        c.outlined(st.accent, kRim * 0.8);
        eye(kInk);
        break;
    case Headgear::Bandana:
        hairCap();
        c.poly({{-0.3, -0.05}, {0.5, -0.02}, {0.42, -0.32}, {0.0, -0.42}, {-0.32, -0.25}});
        c.outlined(st.headgear, kRim);
        c.poly({{-0.3, -0.08}, {-0.55, -0.3}, {-0.45, -0.05}});
        c.outlined(st.headgear, kRim * 0.8);
        eye(kInk);
        break;
    case Headgear::Helmet:
        eye(kInk);
        c.moveTo(-0.5, 0.02);
        cairo_arc_negative(c.cr(), 0, 0.04, 0.48, M_PI, 0);
        c.lineTo(0.55, 0.0);
        c.lineTo(-0.5, 0.0);
        c.close();
        c.outlined(st.headgear, kRim);
        c.rect(-0.5, 0.0, 1.05, 0.07);
        c.fill(darker(st.headgear, 0.35));
        c.moveTo(-0.1, 0.02);
        c.lineTo(0.1, -0.36);
        c.stroke(kInk, 0.04);
        break;
    case Headgear::Beret:
        hairCap();
        c.ellipse(-0.04, 0.3, 0.46, 0.17);
        c.outlined(st.headgear, kRim);
        c.roundRect(-0.36, 0.16, 0.72, 0.1, 0.04);
        c.outlined(darker(st.headgear, 0.3), kRim * 0.8);
        c.circle(0.18, 0.27, 0.05);
        c.fill(st.accent);
        eye(kInk);
        break;
    case Headgear::GasMask:
        // Neither hair nor eye is drawn here: the mask covers the whole skull and the round lens
        // stands where the eye would be.
        c.circle(0, 0, r * 1.06);
        c.outlined(st.headgear, kRim);
        c.circle(0.2, 0.07, 0.12);
        c.outlined(hex(0x9fd8e8), kRim * 0.8);
        c.roundRect(0.22, -0.38, 0.26, 0.24, 0.08);
        c.outlined(st.accent, kRim);
        c.rect(0.44, -0.34, 0.08, 0.16);
        c.outlined(darker(st.accent, 0.3), kRim * 0.6);
        break;
    case Headgear::Cap:
        hairCap();
        c.moveTo(-0.42, 0.06);
        cairo_arc_negative(c.cr(), 0, 0.06, 0.42, M_PI, 0);
        c.close();
        c.outlined(st.headgear, kRim);
        // Negative x is behind the head, so the peak points backwards.
        c.poly({{-0.38, 0.1}, {-0.7, 0.04}, {-0.68, 0.12}, {-0.34, 0.18}});
        c.outlined(st.accent, kRim * 0.8);
        eye(kInk);
        break;
    }
    c.restore();
}

// Coordinates are those of the standing figure measured from y 0, so the caller must first move
// the canvas to the hip. Bulk scales only the x values: at 1.2 the belt is 0.72 wide instead of
// 0.6, while heights, the buckle and the shoulder points in drawFigure stay put.
void drawTorso(Canvas& c, const FigureStyle& st) {
    double b = st.bulk;
    c.poly({{-0.3 * b, -0.14},
            {0.27 * b, -0.14},
            {0.33 * b, 0.7},
            {0.26 * b, 0.98},
            {-0.38 * b, 0.98},
            {-0.4 * b, 0.6}});
    c.outlined(st.shirt, kRim);
    // Vest with a pocket, belt.
    c.poly({{-0.24 * b, 0.04},
            {0.26 * b, 0.04},
            {0.3 * b, 0.68},
            {0.18 * b, 0.86},
            {-0.2 * b, 0.86},
            {-0.3 * b, 0.55}});
    c.outlined(st.vest, kRim * 0.8);
    c.roundRect(0.02 * b, 0.28, 0.22 * b, 0.2, 0.04);
    c.outlined(darker(st.vest, 0.2), kRim * 0.6);
    c.rect(-0.31 * b, -0.16, 0.6 * b, 0.14);
    c.outlined(darker(st.pants, 0.45), kRim * 0.6);
    c.rect(0.0, -0.15, 0.1, 0.12);
    c.fill(hex(0xc8a040));
}

// Painted over the tops of both legs to hide where they meet. It follows the hip but not the lean,
// and the belt of drawTorso later covers its upper edge.
void drawPelvis(Canvas& c, const FigureStyle& st, Pt hip) {
    double b = st.bulk;
    c.roundRect(hip.x - 0.3 * b, hip.y - 0.22, 0.58 * b, 0.36, 0.1);
    c.outlined(st.pants, kRim);
}

// Reach is 0.72 + 0.7 = 1.42. The hand is painted last, centred on the target point, so it covers
// the end of the forearm.
void arm(Canvas& c, Pt shoulder, Pt hand, Rgb sleeve, Rgb skin, Pt toward) {
    Pt elbow = joint(shoulder, hand, 0.72, 0.7, toward);
    c.limb(shoulder, elbow, 0.26, sleeve, kRim);
    c.limb(elbow, hand, 0.22, sleeve, kRim);
    c.circle(hand.x, hand.y, 0.12);
    c.outlined(skin, kRim * 0.8);
}

} // namespace

// Solves the triangle with sides l1, l2 and the distance from a to b. For the standing near leg,
// hip (0, -0.15) and ankle (0.2, -1.8), the distance is about 1.66, along 0.85 and h 0.35, which
// puts the knee near (0.45, -0.95).
Pt joint(Pt a, Pt b, double l1, double l2, Pt toward) {
    Pt d = sub(b, a);
    double len = std::hypot(d.x, d.y);
    // Coinciding ends give no direction to divide out, so the joint simply hangs l1 below a.
    if (len < 1e-6) return add(a, {0, -l1});
    Pt u = mul(d, 1 / len);
    // Out of reach, the limb is drawn straight and both bones stretch in the same ratio, so it
    // still ends at b. An arm asked to span 1.6 gets its elbow at 0.72 * 1.6 / 1.42, about 0.81
    // from the shoulder.
    if (len >= l1 + l2 - 1e-4) return add(a, mul(u, l1 * len / (l1 + l2)));
    double along = (l1 * l1 - l2 * l2 + len * len) / (2 * len);
    // The clamp keeps the root real when b is so close that along exceeds l1.
    double h = std::sqrt(std::max(0.0, l1 * l1 - along * along));
    Pt perp{-u.y, u.x};
    // Only the sign of the dot product counts, so toward needs no particular length; it picks one
    // of the two mirrored solutions.
    if (perp.x * toward.x + perp.y * toward.y < 0) perp = mul(perp, -1);
    return add(add(a, mul(u, along)), mul(perp, h));
}

double gunLength(Gun g) {
    switch (g) {
    case Gun::Rifle:
        return 1.55;
    case Gun::Carbine:
        return 1.35;
    case Gun::LongRifle:
        return 2.0;
    case Gun::Launcher:
        return 2.2;
    case Gun::Smg:
        return 1.0;
    }
    return 1.5;
}

void drawGun(Canvas& c, const FigureStyle& st) {
    Rgb metal = hex(0x3b3f46), wood = hex(0x7a4a26), dark = hex(0x1e2024);
    double L = gunLength(st.gun);
    switch (st.gun) {
    // The tube ends at the origin like the other barrels, but the warhead reaches 0.42 beyond it,
    // which gunLength does not include. The early return skips the stock and receiver shared by
    // the other guns.
    case Gun::Launcher:
        c.roundRect(-L, -0.17, L, 0.34, 0.06);
        c.outlined(hex(0x55673a), kRim);
        c.rect(-L * 0.55, -0.17, 0.12, 0.34);
        c.fill(darker(hex(0x55673a), 0.3));
        c.poly({{0.0, -0.13}, {0.3, -0.08}, {0.42, 0}, {0.3, 0.08}, {0.0, 0.13}});
        c.outlined(hex(0x8a5a2a), kRim);
        c.rect(-L * 0.62, -0.42, 0.12, 0.26);
        c.outlined(dark, kRim * 0.8);
        return;
    default:
        break;
    }
    bool smg = st.gun == Gun::Smg;
    double stockEnd = smg ? -L : -L;
    double recvStart = smg ? -0.85 : -L + 0.35;
    // Stock.
    if (!smg) {
        c.poly({{stockEnd, -0.16}, {stockEnd, 0.1}, {recvStart, 0.1}, {recvStart, -0.05}});
        c.outlined(st.gun == Gun::Rifle ? metal : wood, kRim);
    }
    // Receiver, barrel, sight, magazine.
    double recvEnd = -0.42 * (L / 1.55);
    c.roundRect(recvStart, -0.1, recvEnd - recvStart, 0.24, 0.04);
    c.outlined(metal, kRim);
    c.rect(recvEnd, -0.02, -recvEnd, 0.09);
    c.outlined(dark, kRim * 0.8);
    c.rect(-0.12, 0.07, 0.05, 0.07);
    c.fill(dark);
    // Follows the middle of the receiver, so it needs no case per gun; for the Rifle, (-1.2 -
    // 0.42) / 2 + 0.05 = -0.76.
    double magX = (recvStart + recvEnd) / 2 + 0.05;
    c.poly({{magX - 0.08, -0.1}, {magX + 0.1, -0.1}, {magX + 0.14, -0.42}, {magX - 0.02, -0.44}});
    c.outlined(dark, kRim * 0.8);
    if (st.gun == Gun::LongRifle) {
        c.roundRect(recvStart + 0.2, 0.17, 0.5, 0.12, 0.05);
        c.outlined(dark, kRim * 0.8);
    }
    if (st.gun == Gun::Carbine) {
        c.rect(recvEnd - 0.05, -0.1, 0.35, 0.1);
        c.outlined(wood, kRim * 0.8);
    }
}

// Only the ankles change. Frames 1 and 3 are the wide strides with the feet swapped, 2 and 4 lift
// one foot to -1.45 as it passes, and an unlisted number stands.
FigurePose legsPose(int frame) {
    FigurePose p;
    switch (frame) {
    case 1:
        p.nearAnkle = {0.6, -1.8}, p.farAnkle = {-0.5, -1.8};
        break;
    case 2:
        p.nearAnkle = {0.12, -1.8}, p.farAnkle = {-0.12, -1.45};
        break;
    case 3:
        p.nearAnkle = {-0.5, -1.8}, p.farAnkle = {0.6, -1.8};
        break;
    case 4:
        p.nearAnkle = {-0.12, -1.45}, p.farAnkle = {0.12, -1.8};
        break;
    case 5:
        p.nearAnkle = {0.45, -1.25}, p.farAnkle = {-0.3, -1.5};
        break;
    case 6:
        p.nearAnkle = {0.3, -1.82}, p.farAnkle = {-0.35, -1.7};
        break;
    default:
        break;
    }
    return p;
}

// parts is a bit mask, so legs and upper body can be painted in separate calls, even from
// different poses.
void drawFigure(Canvas& c, const FigureStyle& st, const FigurePose& p, int parts) {
    Rgb farPants = darker(st.pants, 0.25), farBoots = darker(st.boots, 0.2);
    if (parts & kLegs) {
        leg(c, p.hip, p.farAnkle, farPants, farBoots);
        leg(c, p.hip, p.nearAnkle, st.pants, st.boots);
        drawPelvis(c, st, p.hip);
    }
    // The upper body hangs on the hip: its points are given for the standing hip.
    auto upper = [&](Pt q) { return rotAbout(add(p.hip, sub(q, {0, -0.15})), p.hip, p.lean); };
    Pt shoulder = upper({0.0, 0.84});
    Pt farShoulder = upper({-0.12, 0.86});
    Rgb sleeve = st.shirt, farSleeve = darker(st.shirt, 0.25);
    if (parts & kArms) {
        // armsFlung wins over gun. With neither set, no arms are drawn at all.
        if (p.armsFlung) {
            arm(c, farShoulder, upper({-0.9, 1.9}), farSleeve, st.skin, {0, -1});
        } else if (p.gun) {
            double ca = std::cos(p.aim), sa = std::sin(p.aim);
            // Turns gun coordinates into figure coordinates: u runs along the barrel with the
            // muzzle at 0, v across it. With the default pose the grip hand lands at (1.5 - 1.0,
            // 0.35 - 0.14) = (0.5, 0.21). The lean is not applied, since the muzzle is already
            // given after it.
            auto onGun = [&](double u, double v) {
                return Pt{p.muzzle.x + u * ca - v * sa, p.muzzle.y + u * sa + v * ca};
            };
            Pt down = p.elbowToward;
            // Far arm, gun, near arm: this order puts the gun between the two hands.
            arm(c, farShoulder, onGun(p.foreU, -0.06), farSleeve, st.skin, down);
            c.save();
            c.translate(p.muzzle.x, p.muzzle.y);
            c.rotate(p.aim);
            drawGun(c, st);
            c.restore();
            arm(c, shoulder, onGun(p.gripU, -0.14), sleeve, st.skin, down);
        }
    }
    if (parts & kBody) {
        // The same transform as upper() written as canvas calls, so the torso stays attached to
        // the shoulders and neck. Change both together.
        c.save();
        c.translate(p.hip.x, p.hip.y);
        c.rotate(p.lean);
        c.translate(-p.hip.x, -p.hip.y);
        c.translate(p.hip.x, p.hip.y + 0.15);
        drawTorso(c, st);
        c.restore();
        Pt neckBase = upper({0.0, 0.9});
        Pt head = upper(p.head);
        // The neck stops 60% of the way to the head's centre, which is already inside the skull,
        // and the head painted next hides its end.
        c.limb(neckBase, add(neckBase, mul(sub(head, neckBase), 0.6)), 0.22, st.skin, kRim);
        drawHead(c, st, head, p.lean * 0.6 + p.headTilt);
    }
    // Unlike the arm that holds the gun, the flung near arm passes in front of the torso and head,
    // so it has to wait until they are painted.
    if ((parts & kArms) && p.armsFlung)
        arm(c, shoulder, upper({0.7, 1.95}), sleeve, st.skin, {0, -1});
}

} // namespace assetgen
