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
    // Every shot and walker asks this of every prop in every frame: a prop whose x range
    // misses the box's cannot meet it (no edge of either lies across the other), so only
    // the others are tested whole.
    const bool boxOrdered = box.Left <= box.Right;
    for (const auto& prop : game.Props) {
        if (prop->IsFire()) continue;
        const TFirstPlaneThing& p = *prop;
        const double left = static_cast<double>(p.X - p.HalfWidth);
        const double right = static_cast<double>(p.X + p.HalfWidth);
        if (boxOrdered && left <= right && (box.Right < left || box.Left > right)) continue;
        THitRect r = BoxOf(p);
        r.Top += raiseTop;
        if (RectsIntersect(box, r)) return prop.get();
    }
    return nullptr;
}
