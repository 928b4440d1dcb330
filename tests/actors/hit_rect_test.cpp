/*
 * Pins down when two hit boxes count as meeting, through a table of named pairs, and how a box's
 * edges follow from its centre and half sizes. Y grows upwards, so an ordinary box has Top above
 * Bottom.
 */
#include "world/actors/hit_rect.h"

#include <gtest/gtest.h>

namespace {

THitRect R(double top, double left, double bottom, double right) {
    return THitRect{top, left, bottom, right};
}

struct Case {
    const char* name;
    THitRect a, b;
    bool overlap;
};

TEST(RectsIntersect, TableOfCases) {
    // Touching counts as overlap, even at a single corner, while a gap of 0.0001 does not. In each
    // true case a corner of one box lies in or on the other; the plain "crossing" pair forms a
    // plus with no such corner and is expected to be false.
    const Case cases[] = {
        {"identical", R(1, -1, -1, 1), R(1, -1, -1, 1), true},
        {"contained", R(10, -10, -10, 10), R(1, -1, -1, 1), true},
        {"partial overlap", R(2, 0, 0, 2), R(3, 1, 1, 3), true},
        {"shared edge", R(1, 0, -1, 2), R(1, 2, -1, 4), true},
        {"shared edge, offset", R(1, 0, -1, 2), R(3, 2, 0, 4), true},
        {"shared corner", R(1, 0, 0, 1), R(2, 1, 1, 2), true},
        {"just apart in x", R(1, 0, -1, 2), R(1, 2.0001, -1, 4), false},
        {"shared horizontal edge", R(1, 0, 0, 2), R(0, 0, -1, 2), true},
        {"above", R(1, 0, 0, 2), R(3, 0, 1.5, 2), false},
        {"x overlap only", R(1, 0, 0, 2), R(5, 1, 4, 3), false},
        {"y overlap only", R(1, 0, 0, 2), R(1, 5, 0, 6), false},
        {"crossing", R(1, -10, -1, 10), R(10, -1, -10, 1), false},
        {"crossing, touching ends", R(1, -10, -1, 10), R(1, -1, -1, 1), true},
        {"zero width inside", R(1, 0, -1, 0), R(2, -1, -2, 1), true},
        {"zero width beside", R(1, 2, -1, 2), R(2, -1, -2, 1), false},
        {"zero height on edge", R(2, 0, 2, 3), R(2, 1, 0, 2), true},
        {"point in rectangle", R(0, 0, 0, 0), R(1, -1, -1, 1), true},
        {"inverted rectangle", R(-1, 1, 1, -1), R(1, -1, -1, 1), true},
    };
    // Both orders are tried because the answer must not depend on which box comes first.
    for (const Case& c : cases) {
        EXPECT_EQ(RectsIntersect(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(RectsIntersect(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(MakeHitRect, EdgesFromCentreAndHalfSizes) {
    // Arguments are x, y, half width, half height: Top is -8 + 1.9 and Left is 2 - 1.5.
    const THitRect r = MakeHitRect(2.0L, -8.0L, 1.5L, 1.9L);
    EXPECT_DOUBLE_EQ(r.Top, -6.1);
    EXPECT_DOUBLE_EQ(r.Bottom, -9.9);
    EXPECT_DOUBLE_EQ(r.Left, 0.5);
    EXPECT_DOUBLE_EQ(r.Right, 3.5);
}

} // namespace
