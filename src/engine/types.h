// The engine's value types, which the game keeps in its own records too: handles of engine
// objects, and the vectors of places, scales and particle settings. Nothing here needs the
// engine itself.
#pragma once

#include <cstdint>

using Handle = int32_t;

struct TVector2 {
    float x = 0, y = 0;
};

struct TVector3 {
    float x = 0, y = 0, z = 0;
};
