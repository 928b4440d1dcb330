// Bonuses and score tokens: a winged badge while flying, the bare badge once shot down
// (its bottom on the bottom of the 2 x 1 hit box, where it comes to rest).

#include "palette.h"
#include "registry.h"

#include <string>
#include <vector>

namespace assetgen {
namespace {

// World-unit outline width shared by the wings, the badge and the score token, so the parts join
// with the same edge.
constexpr double kRim = 0.06;

void wings(Canvas& c) {
    // Only the right wing is described; a scale of -1 in x gives the left one. The save and
    // restore keep that flip local: without them the second pass would draw on top of the first,
    // still mirrored. The wing roots start at x 1.0, just inside the badge's edge at 1.1, so the
    // badge has to be painted afterwards to cover them.
    for (double s : {-1.0, 1.0}) {
        c.save();
        c.scale(s, 1);
        c.poly({{1.0, 0.1},
                {1.7, 0.75},
                {2.4, 0.95},
                {2.1, 0.55},
                {2.5, 0.5},
                {2.1, 0.2},
                {2.35, 0.0},
                {1.1, -0.25}});
        c.outlined(hex(0xf4f4f8), kRim);
        c.restore();
    }
}

void badge(Canvas& c, Rgb col) {
    c.roundRect(-1.1, -0.55, 2.2, 1.1, 0.3);
    c.outlined(col, kRim);
    // Gloss strip at y 0.12 to 0.37, kept inside the badge, whose upper edge is at 0.55.
    c.roundRect(-0.95, 0.12, 1.9, 0.25, 0.12);
    c.fill(lighter(col, 0.45));
}

void label(Canvas& c, const Kit& kit, const std::string& s, double cap, Rgb fill) {
    TextStyle st;
    st.cap = cap;
    st.fill = fill;
    st.outlineWidth = 0.05;
    drawText(c, kit.type, s, {0, -0.02}, st);
}

void cross(Canvas& c, Rgb col) {
    c.poly({{-0.12, -0.38},
            {0.12, -0.38},
            {0.12, -0.12},
            {0.38, -0.12},
            {0.38, 0.12},
            {0.12, 0.12},
            {0.12, 0.38},
            {-0.12, 0.38},
            {-0.12, 0.12},
            {-0.38, 0.12},
            {-0.38, -0.12},
            {-0.12, -0.12}});
    c.outlined(col, 0.05);
}

void shield(Canvas& c) {
    c.poly({{0, 0.45}, {0.38, 0.32}, {0.34, -0.1}, {0, -0.45}, {-0.34, -0.1}, {-0.38, 0.32}});
    c.outlined(hex(0xd8e8ff), 0.05);
}

enum class Kind { Score, Energy, Armor, Weapon };

void drawPickup(Canvas& c, const Kit& kit, Kind kind, int weapon, bool flying) {
    if (flying)
        wings(c);
    else {
        // Contact shadow centred on the badge's bottom edge at y -0.55; painted first so the badge
        // hides its upper half.
        c.ellipse(0, -0.55, 1.2, 0.08);
        c.fill({0, 0, 0, 0.3});
    }
    // The weapon number is read only for Kind::Weapon, where it must start at 1; the other kinds
    // pass 0.
    switch (kind) {
    case Kind::Score:
        // A corner radius of 0.55 is half the 1.1 height, which makes the token a pill instead of
        // the badge's rounded box.
        c.roundRect(-1.1, -0.55, 2.2, 1.1, 0.55);
        c.outlined(flying ? hex(0xffe070) : kGold, kRim);
        c.roundRect(-0.9, -0.4, 1.8, 0.8, 0.4);
        c.stroke(darker(kGold, 0.3), 0.05);
        label(c, kit, "100", 0.6, hex(0xffffff));
        break;
    case Kind::Energy:
        badge(c, kEnergy);
        // The icon moves half a unit left inside save and restore, so the label is still placed
        // from the badge's centre. The label's leading spaces push its digits right, clear of the
        // icon.
        c.save();
        c.translate(-0.5, 0);
        cross(c, hex(0xffffff));
        c.restore();
        label(c, kit, "    +1", 0.5, hex(0xffffff));
        break;
    case Kind::Armor:
        badge(c, kArmor);
        c.save();
        c.translate(-0.5, 0);
        shield(c);
        c.restore();
        label(c, kit, "    +5", 0.5, hex(0xffffff));
        break;
    case Kind::Weapon:
        badge(c, weaponColour(weapon));
        label(c, kit, std::string(1, weaponLetter(weapon)), 0.7, kInk);
        break;
    }
}

} // namespace

void addPickups(Registry& r) {
    struct Item {
        std::string name;
        Kind kind;
        int weapon;
    };
    std::vector<Item> items = {
        {"100", Kind::Score, 0}, {"energy+", Kind::Energy, 0}, {"armor+", Kind::Armor, 0}};
    // Weapons are numbered from 1, giving the names wA to wE and, with the suffixes, files such as
    // data/wAfly.png and data/wAdown.png.
    for (int w = 1; w <= 5; ++w)
        items.push_back({std::string("w") + weaponLetter(w), Kind::Weapon, w});
    // The drawing functions run after this function has returned, so each captures its item by
    // value; a reference would dangle once the list is destroyed.
    for (const Item& it : items)
        for (bool fly : {true, false})
            r.picture(
                "data/" + it.name + (fly ? "fly" : "down") + ".png",
                [it, fly](Canvas& c, const Kit& k) { drawPickup(c, k, it.kind, it.weapon, fly); },
                1.5);
}

} // namespace assetgen
