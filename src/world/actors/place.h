// A sprite moved to a place given in the extended reals the actors keep.
#pragma once

#include "engine/engine.h"

inline void MoveTo(Handle sprite, long double x, long double y) {
    iSpriteLocationSet(sprite, TVector2{static_cast<float>(x), static_cast<float>(y)});
}
