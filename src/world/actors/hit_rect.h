// The one rectangle and overlap test behind every collision of the game.
#pragma once

class TFirstPlaneThing;
class TGame;

// Fields in the order the game has always kept them: Top is the larger y.
struct THitRect {
    double Top = 0, Left = 0, Bottom = 0, Right = 0;
};

// The box around a centre with the given half sizes, summed in extended precision.
inline THitRect MakeHitRect(long double x, long double y, long double halfWidth,
                            long double halfHeight) {
    return THitRect{static_cast<double>(y + halfHeight), static_cast<double>(x - halfWidth),
                    static_cast<double>(y - halfHeight), static_cast<double>(x + halfWidth)};
}

// The box of anything placed by its centre and half sizes: the hero, a terrorist, a prop,
// a bonus, a pop-up.
template <class Thing> THitRect BoxOf(const Thing& t) {
    return MakeHitRect(t.X, t.Y, t.HalfWidth, t.HalfHeight);
}

// Edge inclusion, not interval overlap: true when a vertical edge of one rectangle lies in
// the other's x range and a horizontal edge of that same rectangle in its y range. Two
// rectangles that cross like a plus sign therefore do not meet; every caller relies on it.
bool RectsIntersect(THitRect a, THitRect b);

// RectsIntersect(box, BoxOf(t)), the top of t's box raised by `raiseTop`, asked first of the
// x ranges alone: two ranges apart have no edge of either across the other, and most things
// a shot or a walker is tested against stand apart from it.
template <class Thing> bool Meets(const THitRect& box, const Thing& t, double raiseTop = 0) {
    const double left = static_cast<double>(t.X - t.HalfWidth);
    const double right = static_cast<double>(t.X + t.HalfWidth);
    if (box.Left <= box.Right && left <= right && (box.Right < left || box.Left > right))
        return false;
    THitRect r = BoxOf(t);
    r.Top += raiseTop;
    return RectsIntersect(box, r);
}

// The first solid prop of the game's list (fires never block) whose box meets `box`, or
// null. `raiseTop` lifts each prop's top edge first: the hero standing on a prop stays
// on it while its feet are a little above it. Whatever moves a prop tells the game's index
// (TGame::PropsByX).
TFirstPlaneThing* FirstSolidProp(const TGame& game, const THitRect& box, double raiseTop = 0);
