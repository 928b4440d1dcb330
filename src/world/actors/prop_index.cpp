#include "world/actors/prop_index.h"

#include "world/actors/props.h"

#include <algorithm>
#include <cmath>

namespace {

double LeftOf(const TFirstPlaneThing& p) {
    return static_cast<double>(p.X - p.HalfWidth);
}
double RightOf(const TFirstPlaneThing& p) {
    return static_cast<double>(p.X + p.HalfWidth);
}

} // namespace

void PropIndex::Make(const Props& props) {
    byLeft_.clear();
    always_.clear();
    widest_ = 0;
    for (uint32_t at = 0; at < props.size(); ++at) {
        const TFirstPlaneThing& p = *props[at];
        if (p.IsFire()) continue;
        const double left = LeftOf(p), right = RightOf(p);
        if (std::isfinite(left) && std::isfinite(right) && left <= right) {
            byLeft_.push_back({left, right, at});
            widest_ = std::max(widest_, right - left);
        } else {
            always_.push_back(at);
        }
    }
    std::sort(byLeft_.begin(), byLeft_.end(),
              [](const Entry& a, const Entry& b) { return a.left < b.left; });
    // Widths so large that the margin below would not hold: every prop is tested.
    if (!std::isfinite(widest_ * 2)) {
        for (const Entry& e : byLeft_) always_.push_back(e.at);
        byLeft_.clear();
        std::sort(always_.begin(), always_.end());
    }
    made_ = true;
    madeOf_ = Of(props);
}

PropIndex::Made PropIndex::Of(const Props& props) {
    if (props.empty()) return {};
    return {props.size(), props.front()->Serial, props.back()->Serial};
}

TFirstPlaneThing* PropIndex::FirstSolid(const Props& props, const THitRect& box, double raiseTop) {
    if (!(box.Left <= box.Right)) {
        // A box that is not an interval across: every prop is tested.
        for (const auto& prop : props)
            if (!prop->IsFire() && Meets(box, *prop, raiseTop)) return prop.get();
        return nullptr;
    }
    if (!made_ || !(madeOf_ == Of(props))) Make(props);
    // A prop reaches the box only when right >= box.Left, and then left >= box.Left - its
    // width: every prop whose left lies from `from` on, up to box.Right, is tested. The
    // margin covers the rounding of the widths and of the subtraction, so none is missed.
    const double margin = widest_ * (1 + 1e-7) + 1e-9 + std::abs(box.Left) * 1e-12;
    const double from = box.Left - margin;
    met_.clear();
    auto e = std::lower_bound(byLeft_.begin(), byLeft_.end(), from,
                              [](const Entry& a, double x) { return a.left < x; });
    for (; e != byLeft_.end() && e->left <= box.Right; ++e)
        if (e->right >= box.Left) met_.push_back(e->at);
    met_.insert(met_.end(), always_.begin(), always_.end());
    // The list's order decides which prop is first.
    std::sort(met_.begin(), met_.end());
    for (uint32_t at : met_)
        if (Meets(box, *props[at], raiseTop)) return props[at].get();
    return nullptr;
}
