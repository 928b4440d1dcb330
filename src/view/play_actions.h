// The play actions a frame hands to the rules, read from the keyboard and pads through the
// player's bindings.
#pragma once

#include "core/controls.h"

#include <cstdint>

// The play actions held now, and the jump if it went down this frame (RunAction bits).
uint8_t HeldActions(const TControls& controls);
