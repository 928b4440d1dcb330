// The one rectangle and overlap test behind every collision of the game.
#pragma once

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

// Edge inclusion, not interval overlap: true when a vertical edge of one rectangle lies in
// the other's x range and a horizontal edge of that same rectangle in its y range. Two
// rectangles that cross like a plus sign therefore do not meet; every caller relies on it.
bool RectsIntersect(THitRect a, THitRect b);
