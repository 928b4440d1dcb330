#include "world/actors/hit_rect.h"

#include "world/actors/props.h"
#include "world/game.h"

namespace {
bool Within(double v, double lo, double hi) {
    return v >= lo && v <= hi;
}

// Some edge of `inner` lies within `outer` both across and up.
bool EdgesWithin(const THitRect& inner, const THitRect& outer) {
    const bool across =
        Within(inner.Left, outer.Left, outer.Right) || Within(inner.Right, outer.Left, outer.Right);
    if (!across) return false;
    return Within(inner.Top, outer.Bottom, outer.Top) ||
           Within(inner.Bottom, outer.Bottom, outer.Top);
}
} // namespace

bool RectsIntersect(THitRect a, THitRect b) {
    return EdgesWithin(b, a) || EdgesWithin(a, b);
}

TFirstPlaneThing* FirstSolidProp(const TGame& game, const THitRect& box, double raiseTop) {
    // Every shot and walker asks this in every frame: the props are looked up by x.
    return game.PropsByX.FirstSolid(game.Props, box, raiseTop);
}
