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

namespace engine {
// The most fixed steps one pass of the loop runs to catch up with the clock; a pass further
// behind drops the steps it lost, so that its next step comes late instead. The rules
// check a recording's frame times against it (world/run_clock.h).
inline constexpr int kMostCatchUpSteps = 4;

// A window's size in the desktop's units.
struct WindowSize {
    int width = 800, height = 600;
    bool operator==(const WindowSize&) const = default;
};
} // namespace engine
