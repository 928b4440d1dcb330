// The building and wagon kinds written out as the tests expect them, independent of the
// game's own tables, so a changed entry there shows up as a failure here. Indexed by kind;
// entry 0 is unused.
#pragma once

struct ExpectedBuilding {
    float scaleX, scaleY;
    double width;  // how far the cursor moves on
    double centre; // the sprite's x from the cursor
    double y;
};

inline constexpr ExpectedBuilding ExpectedBuildings[9] = {
    {},
    {21.15f, 12.05f, 34.4, 17.2, 2.4},
    {32.225f, 12.225f, 52, 26, 2.16},
    {12.975f, 12.0f, 22, 11, 2.43},
    {25.925f, 10.7f, 43.2, 21.6, 3.44},
    {31.825f, 12.25f, 52, 26, 2.3},
    {26.275f, 12.275f, 44, 22, 2.3},
    {18.65f, 11.05f, 32, 16, 3.2},
    {39.2f, 12.175f, 64, 32, 2.7},
};

struct ExpectedWagon {
    float scaleX, scaleY;
    double width, centre, y;
    bool roof;
    double roofHalfHeight, roofHalfWidth;
    double terroristLift; // a roof terrorist stands at its half height + this above the wagon
};

inline constexpr ExpectedWagon ExpectedWagons[5] = {
    {},
    {17.5f, 5.0f, 24.8, 12.4, -8.3, false, 0, 0, 0},
    {17.5f, 7.0f, 24.8, 12.4, -6.1, true, 3.5, 11.0, 3.6},
    {20.0f, 7.0f, 25.6, 12.8, -6.3, true, 3.0, 11.0, 3.1},
    {32.5f, 7.0f, 46, 23, -6.0, true, 3.0, 22.5, 3.1},
};
