// A rectangle of the screen that the pointer hits, in world units. Every bound is
// excluded: a pointer exactly on an edge is outside.
#pragma once

struct HitArea {
    double x1, x2, y1, y2;
    constexpr bool Contains(double x, double y) const {
        return x > x1 && x < x2 && y > y1 && y < y2;
    }
};

// The 1-based index of the first area holding the point, 0 when none.
template <class Areas> int AreaAt(const Areas& areas, double x, double y) {
    int i = 1;
    for (const HitArea& a : areas) {
        if (a.Contains(x, y)) return i;
        ++i;
    }
    return 0;
}
